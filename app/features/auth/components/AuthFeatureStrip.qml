import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// Four feature tiles, 8 apart: four to a row from 340 logical pixels up, else two.
Item {
    id: strip
    objectName: "featureStrip"
    readonly property int tilesPerRow: width >= 340 ? 4 : 2
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: grid.implicitHeight

    Grid {
        id: grid
        width: strip.width
        columns: strip.tilesPerRow
        spacing: 8

        Repeater {
            model: [
                { icon: "groups", title: "Patient Records", line: "Manage patient information" },
                { icon: "event_note", title: "Visit & Billing", line: "Track visits and manage billing" },
                { icon: "medication", title: "Prescriptions", line: "Create and manage prescriptions" },
                { icon: "inventory_2", title: "Medicine Stock", line: "Monitor inventory and stock" }
            ]
            delegate: Rectangle {
                id: tile
                required property var modelData
                required property int index
                readonly property bool dark: Material.theme === Material.Dark
                readonly property Grid grid: parent as Grid
                objectName: "featureTile" + index
                width: grid ? (grid.width - (grid.columns - 1) * grid.spacing) / grid.columns : 0
                height: tileColumn.implicitHeight + 20
                radius: 12
                color: AppTheme.withOpacity(AppTheme.primary, tile.dark ? 0.14 : 0.06)

                Column {
                    id: tileColumn
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                    spacing: 4
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: tile.modelData.icon
                        size: 20
                        color: AppTheme.primary
                    }
                    AppLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.title
                        wrapMode: Text.WordWrap
                        color: AppTheme.theme(tile.dark).textPrimary
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    AppLabel {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: tile.modelData.line
                        wrapMode: Text.WordWrap
                        color: AppTheme.textSecondary(tile.dark)
                        font.pixelSize: 10
                    }
                }
            }
        }
    }
}
