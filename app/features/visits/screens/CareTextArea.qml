import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// A labelled text box of a few lines, in the look of AppTextField.
ColumnLayout {
    id: root
    property string label
    property int lines: 2
    property alias text: input.text
    readonly property bool dark: Material.theme === Material.Dark

    spacing: 6

    Label {
        text: root.label
        color: AppTheme.theme(root.dark).textPrimary
        font.pixelSize: 13
        font.weight: Font.Medium
    }
    TextArea {
        id: input
        objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
        Layout.fillWidth: true
        Layout.preferredHeight: Math.max(48, root.lines * 22 + 28)
        wrapMode: TextEdit.Wrap
        color: AppTheme.theme(root.dark).textPrimary
        font.pixelSize: 14
        leftPadding: 16
        rightPadding: 16
        topPadding: 14
        bottomPadding: 14
        background: Rectangle {
            radius: 12
            color: AppTheme.theme(root.dark).inputFill
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? AppTheme.primary : AppTheme.borderColor(root.dark)
        }
    }
}
