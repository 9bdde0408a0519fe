import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A labelled text box of a few lines in the theme's input style, the look of AppTextField:
// filled, radius 12, outlined, the outline in the primary colour while focused.
ColumnLayout {
    id: root
    property string label
    property string prefixIcon
    property int lines: 2
    property alias text: input.text
    property alias field: input
    readonly property bool dark: Material.theme === Material.Dark

    spacing: 6

    function moveFocus(event, forward) {
        const next = input.nextItemInFocusChain(forward)
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    FieldLabel {
        objectName: root.objectName.length > 0 ? root.objectName + "Label" : ""
        visible: root.label.length > 0
        text: root.label
    }
    TextArea {
        id: input
        objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(48, root.lines * 22 + 28)
        wrapMode: TextEdit.Wrap
        // Tab and Shift+Tab move on through the form as in every other field: a typed tab would
        // trap keyboard users here and be saved unseen with the text.
        Keys.onTabPressed: event => root.moveFocus(event, true)
        Keys.onBacktabPressed: event => root.moveFocus(event, false)
        // A record shown for editing is drawn without direction controls, as on every page.
        onTextChanged: DrawnText.neutralise(this)
        color: AppTheme.theme(root.dark).textPrimary
        placeholderTextColor: AppTheme.textSecondary(root.dark)
        font.pixelSize: 14
        leftPadding: (root.prefixIcon.length > 0 ? 44 : 0) + 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        background: Rectangle {
            radius: 12
            color: AppTheme.theme(root.dark).inputFill
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? AppTheme.primary : AppTheme.borderColor(root.dark)
            opacity: input.enabled ? 1 : 0.6
            AppIcon {
                visible: root.prefixIcon.length > 0
                x: 22
                y: 14
                name: root.prefixIcon
                size: 18
                color: AppTheme.primary
            }
        }
    }
}
