import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// A row with a bold title at the start and, when given as a child, a trailing control at the end.
RowLayout {
    id: root
    property string title
    default property alias trailing: trailingSlot.data
    readonly property bool dark: Material.theme === Material.Dark

    spacing: 8

    AppLabel {
        objectName: "sectionHeaderTitle"
        Layout.fillWidth: true
        text: root.title
        elide: Text.ElideRight
        color: AppTheme.theme(root.dark).textPrimary
        font.pixelSize: 16
        font.weight: Font.Bold
    }
    Row {
        id: trailingSlot
        Layout.alignment: Qt.AlignVCenter
    }
}
