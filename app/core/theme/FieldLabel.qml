import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The label above a field, in one style for every kind of field: typed, multi-line, picked or
// chosen from a list.
AppLabel {
    readonly property bool dark: Material.theme === Material.Dark

    color: AppTheme.theme(dark).textPrimary
    font.pixelSize: 13
    font.weight: Font.Medium
}
