import QtQuick

// The upload dialog's found patients: a row's tap asks through the column.
Column {
    signal picked(int row)
}
