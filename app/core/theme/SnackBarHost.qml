import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme
import Tovira.App

// The snack bar at the root, above every page and every dialog (it sits in the popup overlay,
// over the dim of a modal dialog): shows the queue's current message. The host covers the bar
// alone, and only while it shows: the overlay gives the mouse wheel to the topmost item under
// the pointer and keeps it from a modal dialog's content when that item lies outside the
// dialog, so a host over the whole window would take the wheel from every dialog.
Item {
    id: host
    objectName: "snackBarHost"
    readonly property SnackBarQueue queue: AppServices.snackBar
    readonly property real room: parent ? parent.width : 0

    parent: Overlay.overlay
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24
    width: bar.width
    height: bar.height
    visible: host.queue.showing || bar.opacity > 0
    z: 100000

    Rectangle {
        id: bar
        objectName: "snackBar"
        opacity: host.queue.showing ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        width: Math.min(host.room - 32, Math.max(320, message.implicitWidth + 48))
        height: message.implicitHeight + 28
        radius: 8
        color: AppTheme.shellSurface
        border.color: Material.theme === Material.Dark ? AppTheme.shellDivider : "transparent"

        AppLabel {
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
