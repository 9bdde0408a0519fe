import QtQuick

// The side bar's entries: an entry asks for its page through the column.
Column {
    signal opened(string path)
}
