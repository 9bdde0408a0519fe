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

        PatientCardColumn {
            id: body
            patientId: view.patientId
            width: Math.min(700, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 16
            profile: view
            // Each opening starts afresh.
            onDispenseRequested: (prescription) => dispenseDialog.createObject(screen, { prescription: prescription })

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
                        Label {
                            objectName: "profileInitial"
                            anchors.centerIn: parent
                            text: view.initial
                            color: AppTheme.primary
                            font.pixelSize: 22
                            font.weight: Font.Bold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "profileName"
                            Layout.fillWidth: true
                            text: view.fullName
                            wrapMode: Text.WordWrap
                            // Names in Urdu read from the start too, next to their initial.
                            horizontalAlignment: Text.AlignLeft
                            color: screen.textPrimary
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        Label {
                            objectName: "profileSubtitle"
                            Layout.fillWidth: true
                            text: view.subtitle
                            elide: Text.ElideRight
                            color: screen.textSecondary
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
                            id: chip
                            required property string modelData
                            required property int index
                            objectName: "profileChip" + chip.index
                            text: chip.modelData
                        }
                    }
                }
                Rectangle {
                    objectName: "profileAllergiesBanner"
                    Layout.fillWidth: true
                    visible: view.allergiesText.length > 0
                    implicitHeight: allergyRow.implicitHeight + 20
                    radius: 10
                    color: AppTheme.withOpacity(AppTheme.caution, 36 / 255)
                    RowLayout {
                        id: allergyRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 8
                        AppIcon { name: "warning"; size: 20; color: AppTheme.caution }
                        Label {
                            objectName: "profileAllergies"
                            Layout.fillWidth: true
                            text: view.allergiesText
                            wrapMode: Text.WordWrap
                            color: screen.dark ? Material.color(Material.Orange, Material.Shade300)
                                               : Material.color(Material.DeepOrange, Material.Shade900)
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
                    onClicked: uploadDialog.createObject(screen, { patient: screen.patient })
                }
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: view.labReportsBusy
                running: visible
            }
            Label {
                objectName: "labReportsFailure"
                Layout.fillWidth: true
                visible: view.labReportsFailure.length > 0
                text: view.labReportsFailure
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.pixelSize: 13
            }
            Label {
                objectName: "labReportsEmpty"
                Layout.fillWidth: true
                visible: view.labReportsEmpty
                text: "No lab reports for this patient yet."
                color: screen.textSecondary
                font.pixelSize: 13
            }
            Repeater {
                model: view.labReportsFailure.length === 0 ? view.labReports : null
                CareCard {
                    id: tile
                    required property int index
                    required property string reportType
                    required property string status
                    required property bool hasFile
                    readonly property PatientCardColumn column: tile.parent as PatientCardColumn
                    objectName: "labTile" + tile.index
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
                            color: AppTheme.primarySoftOf(tile.dark)
                            AppIcon { anchors.centerIn: parent; name: "description"; size: 22; color: AppTheme.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "labTileTitle" + tile.index
                                Layout.fillWidth: true
                                text: tile.reportType
                                elide: Text.ElideRight
                                color: AppTheme.theme(tile.dark).textPrimary
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Label {
                                objectName: "labTileSummary" + tile.index
                                Layout.fillWidth: true
                                text: tile.column ? tile.column.profile.labSummaryAt(tile.index) : ""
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
                            objectName: "labTileView" + tile.index
                            visible: tile.hasFile
                            ToolTip.visible: hovered
                            ToolTip.text: "View file"
                            contentItem: AppIcon { name: "open_in_new"; size: 20; color: AppTheme.primary }
                            onClicked: tile.column.profile.openLabFile(tile.index)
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
                visible: view.visitsBusy
                running: visible
            }
            Label {
                objectName: "visitsFailure"
                Layout.fillWidth: true
                visible: view.visitsFailure.length > 0
                text: view.visitsFailure
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.pixelSize: 13
            }
            EmptyState {
                objectName: "visitsEmpty"
                Layout.fillWidth: true
                visible: view.visitsEmpty
                message: "No visits recorded yet."
            }
            Repeater {
                model: view.visitsFailure.length === 0 ? view.visits : null
                CareCard {
                    id: card
                    required property int index
                    required property string visitId
                    required property string dateText
                    required property string followUpText
                    required property string chiefComplaint
                    required property string diagnosis
                    required property var vitals
                    readonly property PatientCardColumn column: card.parent as PatientCardColumn
                    objectName: "visitCard" + card.index
                    Layout.fillWidth: true
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            objectName: "visitDate" + card.index
                            Layout.fillWidth: true
                            text: card.dateText
                            color: AppTheme.theme(card.dark).textPrimary
                            font.pixelSize: 15
                            font.weight: Font.Bold
                        }
                        Rectangle {
                            visible: card.followUpText.length > 0
                            implicitWidth: followUp.implicitWidth + 16
                            implicitHeight: followUp.implicitHeight + 6
                            radius: 8
                            color: AppTheme.withOpacity(Material.color(Material.Blue, Material.Shade600), 36 / 255)
                            Label {
                                id: followUp
                                objectName: "visitFollowUp" + card.index
                                anchors.centerIn: parent
                                text: card.followUpText
                                color: Material.color(Material.Blue, card.dark ? Material.Shade200 : Material.Shade800)
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    Label {
                        objectName: "visitComplaint" + card.index
                        Layout.fillWidth: true
                        visible: card.chiefComplaint.length > 0
                        text: card.chiefComplaint
                        wrapMode: Text.WordWrap
                        color: AppTheme.theme(card.dark).textPrimary
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                    Label {
                        objectName: "visitDiagnosis" + card.index
                        Layout.fillWidth: true
                        visible: card.diagnosis.length > 0
                        text: "Diagnosis: " + card.diagnosis
                        wrapMode: Text.WordWrap
                        color: AppTheme.textSecondary(card.dark)
                        font.pixelSize: 13
                    }
                    VisitVitalsFlow {
                        Layout.fillWidth: true
                        visible: card.vitals.length > 0
                        spacing: 16
                        cardIndex: card.index
                        Repeater {
                            model: card.vitals
                            Label {
                                id: vital
                                required property string modelData
                                required property int index
                                readonly property bool dark: Material.theme === Material.Dark
                                readonly property VisitVitalsFlow row: vital.parent as VisitVitalsFlow
                                objectName: "visitVital" + (vital.row ? vital.row.cardIndex : 0) + "_" + vital.index
                                text: vital.modelData
                                color: AppTheme.theme(vital.dark).textPrimary
                                font.pixelSize: 12
                            }
                        }
                    }
                    PrescriptionLinesPart {
                        id: lines
                        Layout.fillWidth: true
                        patientId: card.column ? card.column.patientId : ""
                        visitId: card.visitId
                        nameSuffix: String(card.index)
                        IconTextButton {
                            objectName: "visitDispense" + card.index
                            text: "Dispense"
                            iconName: "local_pharmacy"
                            onClicked: card.column.dispenseRequested(lines.prescription)
                        }
                        IconTextButton {
                            objectName: "visitPrint" + card.index
                            text: "Print Prescription"
                            iconName: "print"
                            onClicked: card.column.profile.printPrescription(lines.prescription)
                        }
                    }
                }
            }
        }
    }

    // Each opening starts afresh.
    Component {
        id: uploadDialog
        LabReportUploadDialog {
            id: upload
            onClosed: upload.destroy()
            Component.onCompleted: upload.open()
        }
    }
    Component {
        id: dispenseDialog
        DispensePrescriptionDialog {
            id: dispense
            onFinished: dispense.destroy()
            Component.onCompleted: dispense.open()
        }
    }
}
