import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The theme's text button. Its label is drawn as given: no capitals added by the style and no
// "&" taken as a shortcut marker, so labels from data ("Logout & discard") show whole.
Button {
    id: control
    property string iconName
    property color tint: AppTheme.theme(Material.theme === Material.Dark).textButton

    flat: true
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                visible: control.iconName.length > 0
                name: control.iconName
                color: control.tint
                size: control.font.pixelSize + 4
                anchors.verticalCenter: parent.verticalCenter
            }
            AppLabel {
                objectName: control.objectName.length > 0 ? control.objectName + "Label" : ""
                text: control.text
                font: control.font
                color: control.tint
                opacity: control.enabled ? 1 : 0.4
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
