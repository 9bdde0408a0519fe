import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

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
            onClicked: uploadLoader.active = true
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
            Text {
                objectName: "labReportsError"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: view.reports.errorMessage.length > 0
                text: "Failed to load lab reports: " + view.reports.errorMessage
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.family: AppTheme.fontFamily
            }
            EmptyState {
                objectName: "labReportsEmpty"
                anchors.centerIn: parent
                visible: !view.reports.loading && view.reports.errorMessage.length === 0 && view.reports.count === 0
                message: "No lab reports uploaded yet."
            }
            RefreshableListView {
                objectName: "labReportsList"
                anchors.fill: parent
                visible: view.reports.count > 0
                spacing: 10
                model: view.reports
                onRefreshRequested: view.reload()
                delegate: CareCard {
                    id: card
                    required property int index
                    required property string status
                    required property bool hasFile
                    width: ListView.view.width
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        AppIcon { name: "description"; size: 24; color: AppTheme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "labReportTitle" + card.index
                                Layout.fillWidth: true
                                text: view.titleAt(card.index)
                                elide: Text.ElideRight
                                color: AppTheme.theme(screen.dark).textPrimary
                                font.family: AppTheme.fontFamily
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "labReportSummary" + card.index
                                Layout.fillWidth: true
                                text: view.summaryAt(card.index)
                                elide: Text.ElideRight
                                color: AppTheme.textSecondary(screen.dark)
                                font.family: AppTheme.fontFamily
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
                            ToolTip.visible: hovered
                            ToolTip.text: "View file"
                            contentItem: AppIcon { name: "open_in_new"; size: 20; color: AppTheme.primary }
                            onClicked: view.openFile(card.index)
                        }
                    }
                }
            }
        }
    }

    // Each opening starts from the initial state.
    Loader {
        id: uploadLoader
        active: false
        sourceComponent: LabReportUploadDialog {
            onClosed: Qt.callLater(() => uploadLoader.active = false)
            Component.onCompleted: open()
        }
    }
}
