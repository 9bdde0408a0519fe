import QtQuick

// The upload dialog's found patients: a row's tap asks through the list.
ListView {
    signal picked(int row)
}
