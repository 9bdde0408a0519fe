import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The theme's raised button that shows a small white spinner in place of its label while busy.
AppButton {
    id: control
    property bool busy: false

    enabled: !busy
    contentItem: Item {
        implicitWidth: busy ? 20 : labelRow.implicitWidth
        implicitHeight: 20
        BusyIndicator {
            objectName: control.objectName.length > 0 ? control.objectName + "Spinner" : ""
            anchors.centerIn: parent
            visible: control.busy
            running: visible
            width: 22
            height: 22
            Material.accent: "white"
        }
        Row {
            id: labelRow
            anchors.centerIn: parent
            visible: !control.busy
            spacing: 8
            AppIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                color: "white"
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
