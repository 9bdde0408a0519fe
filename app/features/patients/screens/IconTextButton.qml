import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// A flat text button in the primary colour with a leading icon; the label is drawn as written.
Button {
    id: control
    property string iconName
    property int pixelSize: 14

    flat: true
    font.pixelSize: control.pixelSize
    font.capitalization: Font.MixedCase
    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: control.iconName.length > 0
            name: control.iconName
            size: control.pixelSize + 4
            color: AppTheme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: control.objectName.length > 0 ? control.objectName + "Label" : ""
            text: control.text
            color: AppTheme.primary
            font.pixelSize: control.pixelSize
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
