import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// Full-width, 52 high, a horizontal violet gradient; a white spinner while busy. Without a tap
// action (or while busy) it is drawn at 70 % and does not react.
AbstractButton {
    id: button
    property string label
    property string iconName
    property bool busy: false
    property bool hasAction: true

    implicitHeight: 52
    enabled: hasAction && !busy
    opacity: hasAction && !busy ? 1 : 0.7
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.brandGradientStart }
            GradientStop { position: 1; color: AppTheme.brandGradientEnd }
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "black"
            opacity: button.down ? 0.12 : 0
        }
    }
    contentItem: Item {
        BusyIndicator {
            objectName: "authPrimaryButtonSpinner"
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 26
            height: 26
            Material.accent: "white"
        }
        Row {
            anchors.centerIn: parent
            visible: !button.busy
            spacing: 8
            AppIcon {
                name: button.iconName
                color: "white"
                size: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            AppLabel {
                text: button.label
                color: "white"
                font.pixelSize: 15
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
