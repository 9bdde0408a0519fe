import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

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
    // Material's entry, its text drawn as plain text: the choices can be doctors' names.
    delegate: MenuItem {
        id: entry
        required property var model
        required property var modelData
        required property int index
        // The entry is made in the list's own context; the combo box is reached by its id, which the
        // linter cannot follow into a delegate.
        readonly property ComboBox combo: control // qmllint disable unqualified
        width: ListView.view.width
        text: !combo ? "" : combo.textRole ? (Array.isArray(combo.model) ? entry.modelData[combo.textRole] : entry.model[combo.textRole]) : entry.modelData
        Material.foreground: combo && combo.currentIndex === entry.index ? ListView.view.contentItem.Material.accent : ListView.view.contentItem.Material.foreground
        highlighted: combo !== null && combo.highlightedIndex === entry.index
        hoverEnabled: combo !== null && combo.hoverEnabled
        contentItem: AppLabel {
            text: entry.text
            font: entry.font
            color: entry.enabled ? entry.Material.foreground : entry.Material.hintTextColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
    popup.background: Rectangle {
        radius: 12
        color: AppTheme.cardBackground(control.dark)
        border.width: 1
        border.color: AppTheme.borderColor(control.dark)
    }
}
