import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// One row of the settings list: icon, title, subtitle and a trailing control (a chevron by
// default). Tapping the row runs `tapped`.
ItemDelegate {
    id: tile
    property string iconName
    property string title
    property string subtitle
    property bool chevron: true
    default property alias trailing: trailingSlot.data
    readonly property bool dark: Material.theme === Material.Dark

    Layout.fillWidth: true
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(64, row.implicitHeight + 20)
    leftPadding: 16
    rightPadding: 12
    background: Rectangle {
        radius: 12
        color: tile.down ? AppTheme.primarySoftOf(tile.dark) : AppTheme.cardBackground(tile.dark)
        border.color: AppTheme.borderColor(tile.dark)
    }
    // The row is the tile's own child, placed where the content goes, so that the trailing slot
    // can be named from the tile: ids inside a contentItem would make its assignment immediate.
    contentItem: Item {}
    RowLayout {
        id: row
        x: tile.leftPadding
        y: tile.topPadding
        width: tile.availableWidth
        height: tile.availableHeight
        spacing: 14
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: AppTheme.primarySoftOf(tile.dark)
            AppIcon { anchors.centerIn: parent; name: tile.iconName; size: 22; color: AppTheme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                objectName: tile.objectName.length > 0 ? tile.objectName + "Title" : ""
                Layout.fillWidth: true
                text: tile.title
                elide: Text.ElideRight
                color: AppTheme.theme(tile.dark).textPrimary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            AppLabel {
                objectName: tile.objectName.length > 0 ? tile.objectName + "Subtitle" : ""
                Layout.fillWidth: true
                text: tile.subtitle
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary(tile.dark)
                font.pixelSize: 12
            }
        }
        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
        }
        AppIcon {
            visible: tile.chevron
            name: "chevron_right"
            size: 22
            color: AppTheme.textSecondary(tile.dark)
        }
    }
}
