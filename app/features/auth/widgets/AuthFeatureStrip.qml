import QtQuick
import QtQuick.Controls.Material
import Tovira

// Four feature tiles, 8 apart: four to a row from 340 logical pixels up, else two.
Item {
    id: strip
    objectName: "featureStrip"
    readonly property int tilesPerRow: width >= 340 ? 4 : 2
    readonly property real tileWidth: (width - (tilesPerRow - 1) * 8) / tilesPerRow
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
                required property var modelData
                required property int index
                objectName: "featureTile" + index
                width: strip.tileWidth
                height: tileColumn.implicitHeight + 20
                radius: 12
                color: AppTheme.withOpacity(AppTheme.primary, strip.dark ? 0.14 : 0.06)

                Column {
                    id: tileColumn
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
                    spacing: 4
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: modelData.icon
                        size: 20
                        color: AppTheme.primary
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.title
                        wrapMode: Text.WordWrap
                        color: AppTheme.theme(strip.dark).textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.line
                        wrapMode: Text.WordWrap
                        color: AppTheme.textSecondary(strip.dark)
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 10
                    }
                }
            }
        }
    }
}
