import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// One side of the sign-up page's two-way choice: filled when selected, outlined otherwise.
AbstractButton {
    id: button
    property string label
    property string iconName
    property bool selected: false
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: 48
    checkable: false
    opacity: enabled ? 1 : 0.6

    background: Rectangle {
        radius: 12
        color: button.selected ? AppTheme.primary : "transparent"
        border.color: button.selected ? AppTheme.primary : AppTheme.borderColor(button.dark)
        border.width: 1
    }
    contentItem: RowLayout {
        spacing: 6
        Item { Layout.fillWidth: true }
        AppIcon {
            name: button.iconName
            size: 18
            color: button.selected ? "white" : AppTheme.primary
        }
        AppLabel {
            text: button.label
            elide: Text.ElideRight
            Layout.maximumWidth: button.width - 48
            color: button.selected ? "white" : AppTheme.theme(button.dark).textPrimary
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
    }
}
