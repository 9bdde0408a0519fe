import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A labelled field that is not typed into (a date, a time): its icon and text in the theme's
// input style, as high as a typed field; a tap opens its picker.
ColumnLayout {
    id: root
    property string label
    property string text
    property string iconName: "calendar_today"
    readonly property bool dark: Material.theme === Material.Dark

    signal clicked()

    spacing: 6

    FieldLabel {
        objectName: root.objectName.length > 0 ? root.objectName + "Label" : ""
        visible: root.label.length > 0
        text: root.label
    }
    ItemDelegate {
        objectName: root.objectName.length > 0 ? root.objectName + "Box" : ""
        Layout.fillWidth: true
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        onClicked: root.clicked()
        contentItem: RowLayout {
            spacing: 10
            AppIcon { name: root.iconName; size: 18; color: AppTheme.primary }
            AppLabel {
                objectName: root.objectName.length > 0 ? root.objectName + "Text" : ""
                Layout.fillWidth: true
                text: root.text
                elide: Text.ElideRight
                color: AppTheme.theme(root.dark).textPrimary
                font.pixelSize: 14
            }
        }
        background: Rectangle {
            radius: 12
            color: AppTheme.theme(root.dark).inputFill
            border.width: 1
            border.color: AppTheme.borderColor(root.dark)
        }
    }
}
