import Tovira.Theme

// The lab reports page's list: a row's "View file" asks through the list.
RefreshableListView {
    signal openRequested(int row)
}
