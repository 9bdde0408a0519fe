import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The theme's raised button: primary fill, white text, flat, radius 12, at least 48 high, the
// label centred and drawn as given (no capitals added, "&" shown as it is).
Button {
    id: control
    property string iconName

    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    // Material insets the background by 6 px above and below, which draws a 36 px button.
    topInset: 0
    bottomInset: 0
    flat: true
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Material.elevation: 0

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                color: "white"
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            AppLabel {
                text: control.text
                font: control.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        implicitHeight: 48
        radius: 12
        color: AppTheme.primary
        opacity: control.enabled ? (control.down ? 0.85 : 1) : 0.5
    }
}
