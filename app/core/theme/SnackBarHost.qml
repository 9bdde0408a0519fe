import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The snack bar at the root, above every page and every dialog (it sits in the popup overlay,
// over the dim of a modal dialog): shows the queue's current message.
Item {
    id: host
    objectName: "snackBarHost"
    readonly property SnackBarQueue queue: AppServices.snackBar

    parent: Overlay.overlay
    anchors.fill: parent
    z: 100000

    Rectangle {
        id: bar
        objectName: "snackBar"
        visible: host.queue.showing || opacity > 0
        opacity: host.queue.showing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(host.width - 32, Math.max(320, message.implicitWidth + 48))
        height: message.implicitHeight + 28
        radius: 8
        color: AppTheme.shellSurface
        border.color: Material.theme === Material.Dark ? AppTheme.shellDivider : "transparent"

        Label {
            id: message
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.margins: 14
            anchors.leftMargin: 16
            text: host.queue.message
            color: "white"
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 14
        }
        MouseArea {
            anchors.fill: parent
            onClicked: host.queue.dismissCurrent()
        }
    }
}
