import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// A centred line with a shield: the promise that the data stays private.
Item {
    id: note
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, note.width)
        spacing: 6
        AppIcon {
            name: "shield"
            size: 16
            color: AppTheme.success
        }
        AppLabel {
            Layout.fillWidth: true
            text: "Your data is secure and private"
            elide: Text.ElideRight
            maximumLineCount: 1
            color: AppTheme.textSecondary(note.dark)
            font.pixelSize: 12
        }
    }
}
