import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.LabReports
import Tovira.App
import Tovira.Theme
import Tovira.Visits

// The page of "/lab-reports": every lab report of the clinic, and the upload of a new one.
Page {
    id: screen
    objectName: "labReportsScreen"
    readonly property bool dark: Material.theme === Material.Dark
    contentWidth: 0
    contentHeight: 0

    LabReportsView {
        id: view
        objectName: "labReportsView"
        container: AppServices.container
    }


    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientCareAppBar { title: "Lab Reports"; fallback: "/dashboard" }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        AppButton {
            objectName: "labUploadButton"
            text: "Upload Report"
            iconName: "upload_file"
            onClicked: uploadDialog.createObject(screen)
        }
        SectionHeader {
            Layout.fillWidth: true
            title: "Recent Reports"
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: view.reports.loading && view.reports.count === 0
                running: visible
            }
            AppLabel {
                objectName: "labReportsError"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: view.reports.errorMessage.length > 0
                text: "Failed to load lab reports: " + view.reports.errorMessage
                wrapMode: Text.WordWrap
                color: AppTheme.error
            }
            EmptyState {
                objectName: "labReportsEmpty"
                anchors.centerIn: parent
                visible: !view.reports.loading && view.reports.errorMessage.length === 0 && view.reports.count === 0
                message: "No lab reports uploaded yet."
            }
            LabReportList {
                objectName: "labReportsList"
                anchors.fill: parent
                visible: view.reports.count > 0
                spacing: 10
                model: view.reports
                onRefreshRequested: view.reload()
                onOpenRequested: (row) => view.openFile(row)
                openingRow: view.fileOpening.row
                delegate: CareCard {
                    id: card
                    required property int index
                    required property string title
                    required property string summaryText
                    required property string status
                    required property bool hasFile
                    readonly property bool dark: Material.theme === Material.Dark
                    width: ListView.view.width
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon { name: "description"; size: 24; color: AppTheme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppLabel {
                                objectName: "labReportTitle" + card.index
                                Layout.fillWidth: true
                                text: card.title
                                elide: Text.ElideRight
                                color: AppTheme.theme(card.dark).textPrimary
                                font.weight: Font.DemiBold
                            }
                            AppLabel {
                                objectName: "labReportSummary" + card.index
                                Layout.fillWidth: true
                                text: card.summaryText
                                elide: Text.ElideRight
                                color: AppTheme.textSecondary(card.dark)
                                font.pixelSize: 12
                            }
                        }
                        StatusChip {
                            objectName: "labReportStatus" + card.index
                            status: card.status
                        }
                        ToolButton {
                            objectName: "labReportView" + card.index
                            visible: card.hasFile
                            // The file's address is asked of the backend: one at a time.
                            enabled: (card.ListView.view as LabReportList).openingRow < 0
                            ToolTip.visible: hovered
                            ToolTip.text: "View file"
                            contentItem: Item {
                                implicitWidth: 20
                                implicitHeight: 20
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: (card.ListView.view as LabReportList).openingRow !== card.index
                                    name: "open_in_new"
                                    size: 20
                                    color: AppTheme.primary
                                }
                                BusyIndicator {
                                    objectName: "labReportOpening" + card.index
                                    anchors.fill: parent
                                    visible: (card.ListView.view as LabReportList).openingRow === card.index
                                    running: visible
                                    Material.accent: AppTheme.primary
                                }
                            }
                            onClicked: (card.ListView.view as LabReportList).openRequested(card.index)
                        }
                    }
                }
            }
        }
    }

    // Each opening makes a new dialog, so it starts from the initial state.
    Component {
        id: uploadDialog
        LabReportUploadDialog {
            onClosed: destroy()
            Component.onCompleted: open()
        }
    }
}
