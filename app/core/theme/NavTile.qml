import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira.Theme

// One side-bar entry: icon and label; the selected one filled in the primary colour.
Rectangle {
    id: tile
    property string icon
    property string label
    property bool selected
    signal tapped()

    implicitHeight: 42
    radius: 10
    color: selected ? AppTheme.primary : "transparent"
    Behavior on color { ColorAnimation { duration: 200 } }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        AppIcon { name: tile.icon; size: 20; color: tile.selected ? "white" : AppTheme.shellMutedText }
        AppLabel {
            Layout.fillWidth: true
            text: tile.label
            elide: Text.ElideRight
            color: tile.selected ? "white" : AppTheme.shellText
            font.pixelSize: 14
            font.bold: tile.selected
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
