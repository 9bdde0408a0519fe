import QtQuick
import QtQuick.Layouts

// The prescription's lines: a row's delete asks through its column.
ColumnLayout {
    signal removeRequested(int row)
}
