import QtQuick
import QtQuick.Layouts

// The bottom bar's destinations: a destination asks for its page through the row.
RowLayout {
    signal selected(string path)
}
