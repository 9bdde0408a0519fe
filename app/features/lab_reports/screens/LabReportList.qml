import Tovira.Theme

// The lab reports page's list: a row's "View file" asks through the list, and reads there which
// row's file is being fetched (-1 for none).
RefreshableListView {
    property int openingRow: -1
    signal openRequested(int row)
}
