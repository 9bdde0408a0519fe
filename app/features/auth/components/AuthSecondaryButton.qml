import QtQuick
import QtQuick.Controls
import Tovira.Theme

// Full-width, 52 high, outlined in the primary colour, with an icon and a label.
AbstractButton {
    id: button
    property string label
    property string iconName

    implicitHeight: 52
    opacity: enabled ? 1 : 0.6
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        radius: 14
        color: button.down ? AppTheme.withOpacity(AppTheme.primary, 0.08) : "transparent"
        border.color: AppTheme.primary
        border.width: 1.5
    }
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                name: button.iconName
                color: AppTheme.primary
                size: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            AppLabel {
                text: button.label
                color: AppTheme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
