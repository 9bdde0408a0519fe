import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The theme's text button. Its label is drawn as given: no capitals added by the style and no
// "&" taken as a shortcut marker, so labels from data ("Logout & discard") show whole.
Button {
    id: control
    property string iconName
    property color tint: AppTheme.theme(Material.theme === Material.Dark).textButton

    flat: true
    font.family: AppTheme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase

    contentItem: Item {
        implicitWidth: labelRow.implicitWidth
        implicitHeight: labelRow.implicitHeight
        Row {
            id: labelRow
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                color: label.color
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: label
                text: control.text
                font: control.font
                color: control.tint
                opacity: control.enabled ? 1 : 0.4
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
