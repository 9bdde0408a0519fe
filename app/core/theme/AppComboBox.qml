import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// A drop-down in the theme's input style: filled, radius 12, outlined like the typed fields,
// as high as they are. Its list is flat too: Material draws both through a shadow layer that
// some GL drivers (Mesa's software one under Xvfb) leave empty.
ComboBox {
    id: control
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: 48
    topInset: 0
    bottomInset: 0
    leftPadding: 4

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 48
        radius: 12
        color: AppTheme.theme(control.dark).inputFill
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? AppTheme.primary : AppTheme.borderColor(control.dark)
        opacity: control.enabled ? 1 : 0.6
    }
    popup.background: Rectangle {
        radius: 12
        color: AppTheme.cardBackground(control.dark)
        border.width: 1
        border.color: AppTheme.borderColor(control.dark)
    }
}
