import QtQuick

// The choice dialog's answers, one under another: an answer row tells its value through the list.
Column {
    signal chosen(string value)
}
