import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The theme's raised button: primary fill, white text, flat, radius 12, at least 48 high.
Button {
    id: control
    property string iconName

    implicitHeight: 48
    flat: true
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    Material.elevation: 0

    contentItem: Row {
        spacing: 8
        anchors.centerIn: parent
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
    background: Rectangle {
        radius: 12
        color: AppTheme.primary
        opacity: control.enabled ? (control.down ? 0.85 : 1) : 0.5
    }
}
