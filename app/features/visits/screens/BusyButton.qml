import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The theme's raised button that shows a small white spinner in place of its label while busy.
AppButton {
    id: control
    property bool busy: false

    // Its own type, so that the ids inside stay out of the deferred content item.
    component BusyContent: Item {
        id: content
        required property AppButton button
        required property bool busy
        implicitWidth: content.busy ? 20 : labelRow.implicitWidth
        implicitHeight: 20
        BusyIndicator {
            objectName: content.button.objectName.length > 0 ? content.button.objectName + "Spinner" : ""
            anchors.centerIn: parent
            visible: content.busy
            running: visible
            width: 22
            height: 22
            Material.accent: "white"
        }
        Row {
            id: labelRow
            anchors.centerIn: parent
            visible: !content.busy
            spacing: 8
            AppIcon {
                visible: content.button.iconName.length > 0
                name: content.button.iconName
                color: "white"
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            AppLabel {
                text: content.button.text
                font: content.button.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    enabled: !busy
    contentItem: BusyContent { button: control; busy: control.busy }
}
