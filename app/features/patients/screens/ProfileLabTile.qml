import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Tovira.Patients
import Tovira.Theme
import Tovira.Visits

// One lab report of the profile: its type, its summary, its status and, once stored, its file.
CareCard {
    id: tile
    required property ProfileCardRow row
    // The report's row in the lab reports list.
    readonly property int index: tile.row.sourceRow
    readonly property string reportType: tile.row.model.reportType
    readonly property string status: tile.row.model.status
    // A role, like the others: a summary pulled or edited elsewhere shows at once.
    readonly property string summary: tile.row.model.summary
    readonly property bool hasFile: tile.row.model.hasFile
    readonly property PatientCardList list: tile.row.cards

    objectName: "labTile" + tile.index

    RowLayout {
        Layout.fillWidth: true
        // The same height with or without the file button.
        Layout.minimumHeight: 48
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: AppTheme.primarySoftOf(tile.dark)
            AppIcon { anchors.centerIn: parent; name: "description"; size: 22; color: AppTheme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                objectName: "labTileTitle" + tile.index
                Layout.fillWidth: true
                text: tile.reportType
                elide: Text.ElideRight
                color: AppTheme.theme(tile.dark).textPrimary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            AppLabel {
                objectName: "labTileSummary" + tile.index
                Layout.fillWidth: true
                text: tile.summary.length > 0 ? tile.summary : "No summary"
                elide: Text.ElideRight
                color: AppTheme.textSecondary(tile.dark)
                font.pixelSize: 12
            }
        }
        StatusChip {
            objectName: "labTileStatus" + tile.index
            status: tile.status
        }
        ToolButton {
            id: viewButton
            readonly property int opening: tile.list.profile ? tile.list.profile.labFileOpening.row : -1
            objectName: "labTileView" + tile.index
            visible: tile.hasFile
            // The file's address is asked of the backend: one at a time.
            enabled: viewButton.opening < 0
            ToolTip.visible: hovered
            ToolTip.text: "View file"
            contentItem: Item {
                implicitWidth: 20
                implicitHeight: 20
                AppIcon {
                    anchors.centerIn: parent
                    visible: viewButton.opening !== tile.index
                    name: "open_in_new"
                    size: 20
                    color: AppTheme.primary
                }
                BusyIndicator {
                    objectName: "labTileOpening" + tile.index
                    anchors.fill: parent
                    visible: viewButton.opening === tile.index
                    running: visible
                }
            }
            onClicked: tile.list.profile.openLabFile(tile.index)
        }
    }
}
