import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// Two light rules with "OR" between them.
RowLayout {
    id: divider
    readonly property bool dark: Material.theme === Material.Dark
    spacing: 12
    Rectangle { Layout.fillWidth: true; Layout.preferredWidth: 1; height: 1; color: AppTheme.borderColor(divider.dark) }
    AppLabel {
        text: "OR"
        color: AppTheme.textSecondary(divider.dark)
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredWidth: 1; height: 1; color: AppTheme.borderColor(divider.dark) }
}
