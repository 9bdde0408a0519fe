import QtQuick
import QtQuick.Layouts

// The settings page's staff rows: a row's choices are asked for through their column.
ColumnLayout {
    signal roleChosen(int row, int role)
    signal activeChosen(int row, bool active)
}
