import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The page of "/patients/:id": the handed-over patient's header, the ways on, the lab reports
// and the "Visit Timeline" with what was prescribed at each visit.
Page {
    id: screen
    objectName: "patientProfileScreen"
    property var patient
    property var dispensing
    readonly property bool dark: Material.theme === Material.Dark
    readonly property color textPrimary: AppTheme.theme(dark).textPrimary
    readonly property color textSecondary: AppTheme.textSecondary(dark)

    PatientProfileView {
        id: view
        objectName: "patientProfileView"
        container: AppServices.container
        patient: screen.patient
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientAppBar {
        title: view.fullName
        onBackClicked: view.back()
        ToolButton {
            objectName: "profileEditButton"
            ToolTip.visible: hovered
            ToolTip.text: "Edit patient"
            contentItem: AppIcon { name: "edit"; size: 22; color: AppTheme.theme(screen.dark).appBarText }
            onClicked: view.openEdit()
        }
    }

    Flickable {
        id: flick
        objectName: "patientProfileBody"
        anchors.fill: parent
        contentHeight: body.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(700, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 16

            CareCard {
                Layout.fillWidth: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    Rectangle {
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 56
                        radius: 28
                        color: AppTheme.primarySoftOf(screen.dark)
                        Text {
                            objectName: "profileInitial"
                            anchors.centerIn: parent
                            text: view.initial
                            color: AppTheme.primary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 22
                            font.weight: Font.Bold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "profileName"
                            Layout.fillWidth: true
                            text: view.fullName
                            wrapMode: Text.WordWrap
                            color: screen.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        Text {
                            objectName: "profileSubtitle"
                            Layout.fillWidth: true
                            text: view.subtitle
                            elide: Text.ElideRight
                            color: screen.textSecondary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                    }
                }
                Flow {
                    objectName: "profileChips"
                    Layout.fillWidth: true
                    visible: view.chips.length > 0
                    spacing: 8
                    Repeater {
                        model: view.chips
                        InfoChip {
                            required property string modelData
                            required property int index
                            objectName: "profileChip" + index
                            text: modelData
                        }
                    }
                }
                Rectangle {
                    objectName: "profileAllergiesBanner"
                    Layout.fillWidth: true
                    visible: view.allergiesText.length > 0
                    implicitHeight: allergyRow.implicitHeight + 20
                    radius: 10
                    color: "#24EF6C00"
                    RowLayout {
                        id: allergyRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 8
                        AppIcon { name: "warning"; size: 20; color: "#EF6C00" }
                        Text {
                            objectName: "profileAllergies"
                            Layout.fillWidth: true
                            text: view.allergiesText
                            wrapMode: Text.WordWrap
                            color: screen.dark ? "#FFB74D" : "#BF360C"
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppButton {
                    objectName: "profileNewVisit"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "New Visit"
                    iconName: "add"
                    font.capitalization: Font.MixedCase
                    onClicked: view.openNewVisit()
                }
                AuthSecondaryButton {
                    objectName: "profileFullHistory"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 48
                    label: "Full History"
                    iconName: "history"
                    onClicked: view.openHistory()
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                title: "Lab Reports"
                IconTextButton {
                    objectName: "profileAddReport"
                    text: "Add Report"
                    iconName: "upload_file"
                    onClicked: uploadLoader.active = true
                }
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: view.labReports.loading && view.labReports.count === 0
                         && view.labReports.errorMessage.length === 0
                running: visible
            }
            Text {
                objectName: "labReportsFailure"
                Layout.fillWidth: true
                visible: view.labReports.errorMessage.length > 0
                text: "Failed to load lab reports: " + view.labReports.errorMessage
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Text {
                objectName: "labReportsEmpty"
                Layout.fillWidth: true
                visible: !view.labReports.loading && view.labReports.errorMessage.length === 0
                         && view.labReports.count === 0
                text: "No lab reports for this patient yet."
                color: screen.textSecondary
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            Repeater {
                model: view.labReports.errorMessage.length === 0 ? view.labReports : null
                CareCard {
                    id: tile
                    required property int index
                    required property string reportType
                    required property string status
                    required property bool hasFile
                    objectName: "labTile" + index
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        // The same height with or without the file button.
                        Layout.minimumHeight: 48
                        spacing: 12
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: AppTheme.primarySoftOf(screen.dark)
                            AppIcon { anchors.centerIn: parent; name: "description"; size: 22; color: AppTheme.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "labTileTitle" + tile.index
                                Layout.fillWidth: true
                                text: tile.reportType
                                elide: Text.ElideRight
                                color: screen.textPrimary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "labTileSummary" + tile.index
                                Layout.fillWidth: true
                                text: view.labSummaryAt(tile.index)
                                elide: Text.ElideRight
                                color: screen.textSecondary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                        StatusChip {
                            objectName: "labTileStatus" + tile.index
                            status: tile.status
                        }
                        ToolButton {
                            objectName: "labTileView" + tile.index
                            visible: tile.hasFile
                            ToolTip.visible: hovered
                            ToolTip.text: "View file"
                            contentItem: AppIcon { name: "open_in_new"; size: 20; color: AppTheme.primary }
                            onClicked: view.openLabFile(tile.index)
                        }
                    }
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                Layout.topMargin: 8
                title: "Visit Timeline"
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: view.visits.loading && view.visits.count === 0 && view.visits.errorMessage.length === 0
                running: visible
            }
            Text {
                objectName: "visitsFailure"
                Layout.fillWidth: true
                visible: view.visits.errorMessage.length > 0
                text: "Failed to load visits: " + view.visits.errorMessage
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.family: AppTheme.fontFamily
                font.pixelSize: 13
            }
            EmptyState {
                objectName: "visitsEmpty"
                Layout.fillWidth: true
                visible: !view.visits.loading && view.visits.errorMessage.length === 0 && view.visits.count === 0
                message: "No visits recorded yet."
            }
            Repeater {
                model: view.visits.errorMessage.length === 0 ? view.visits : null
                CareCard {
                    id: card
                    required property int index
                    required property string visitId
                    required property string dateText
                    required property string followUpText
                    required property string chiefComplaint
                    required property string diagnosis
                    required property var vitals
                    objectName: "visitCard" + index
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "visitDate" + card.index
                            Layout.fillWidth: true
                            text: card.dateText
                            color: screen.textPrimary
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        Rectangle {
                            visible: card.followUpText.length > 0
                            implicitWidth: followUp.implicitWidth + 16
                            implicitHeight: followUp.implicitHeight + 6
                            radius: 8
                            color: "#241E88E5"
                            Text {
                                id: followUp
                                objectName: "visitFollowUp" + card.index
                                anchors.centerIn: parent
                                text: card.followUpText
                                color: screen.dark ? "#90CAF9" : "#1565C0"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    Text {
                        objectName: "visitComplaint" + card.index
                        Layout.fillWidth: true
                        visible: card.chiefComplaint.length > 0
                        text: card.chiefComplaint
                        wrapMode: Text.WordWrap
                        color: screen.textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    Text {
                        objectName: "visitDiagnosis" + card.index
                        Layout.fillWidth: true
                        visible: card.diagnosis.length > 0
                        text: "Diagnosis: " + card.diagnosis
                        wrapMode: Text.WordWrap
                        color: screen.textSecondary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                    }
                    Flow {
                        Layout.fillWidth: true
                        visible: card.vitals.length > 0
                        spacing: 16
                        Repeater {
                            model: card.vitals
                            Text {
                                required property string modelData
                                required property int index
                                objectName: "visitVital" + card.index + "_" + index
                                text: modelData
                                color: screen.textPrimary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                    }
                    PrescriptionLinesPart {
                        id: lines
                        Layout.fillWidth: true
                        visitId: card.visitId
                        nameSuffix: String(card.index)
                        IconTextButton {
                            objectName: "visitDispense" + card.index
                            text: "Dispense"
                            iconName: "local_pharmacy"
                            onClicked: { screen.dispensing = lines.prescription; dispenseLoader.active = true }
                        }
                        IconTextButton {
                            objectName: "visitPrint" + card.index
                            text: "Print Prescription"
                            iconName: "print"
                            onClicked: view.printPrescription(lines.prescription)
                        }
                    }
                }
            }
        }
    }

    // Each opening starts afresh.
    Loader {
        id: uploadLoader
        active: false
        sourceComponent: LabReportUploadDialog {
            patient: screen.patient
            onClosed: Qt.callLater(() => uploadLoader.active = false)
            Component.onCompleted: open()
        }
    }
    Loader {
        id: dispenseLoader
        active: false
        sourceComponent: DispensePrescriptionDialog {
            prescription: screen.dispensing
            onFinished: Qt.callLater(() => dispenseLoader.active = false)
            Component.onCompleted: open()
        }
    }
}
