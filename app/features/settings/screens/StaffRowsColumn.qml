import QtQuick
import QtQuick.Layouts

// The settings page's staff rows: a row's choices are asked for through their column, which
// also says whether a change is still waiting on the backend.
ColumnLayout {
    property bool changing: false
    signal roleChosen(int row, int role)
    signal activeChosen(int row, bool active)
}
