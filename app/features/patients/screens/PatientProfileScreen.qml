import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Auth
import Tovira.LabReports
import Tovira.Pharmacy
import Tovira.Theme
import Tovira.Visits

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

    PatientCardList {
        id: list
        objectName: "patientProfileBody"
        anchors.fill: parent
        spacing: 16
        profile: view
        model: view.cards
        // Each opening starts afresh.
        onDispenseRequested: (prescription) => dispenseDialog.createObject(screen, { prescription: prescription })
        onAddReportRequested: uploadDialog.createObject(screen, { patient: screen.patient })

        header: Item {
            id: head
            readonly property PatientCardList cards: head.ListView.view as PatientCardList
            readonly property PatientProfileView view: head.cards ? head.cards.profile : null
            readonly property bool dark: Material.theme === Material.Dark
            readonly property color textPrimary: AppTheme.theme(dark).textPrimary
            readonly property color textSecondary: AppTheme.textSecondary(dark)
            width: head.cards ? head.cards.width : 0
            implicitHeight: top.implicitHeight + 32
            ColumnLayout {
                id: top
                x: head.cards ? head.cards.cardX : 0
                y: 16
                width: head.cards ? head.cards.cardWidth : 0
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
                            color: AppTheme.primarySoftOf(head.dark)
                            AppLabel {
                                objectName: "profileInitial"
                                anchors.centerIn: parent
                                text: head.view.initial
                                color: AppTheme.primary
                                font.pixelSize: 22
                                font.weight: Font.Bold
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppLabel {
                                objectName: "profileName"
                                Layout.fillWidth: true
                                text: head.view.fullName
                                wrapMode: Text.WordWrap
                                // Names in Urdu read from the start too, next to their initial.
                                horizontalAlignment: Text.AlignLeft
                                color: head.textPrimary
                                font.pixelSize: 18
                                font.weight: Font.Bold
                            }
                            AppLabel {
                                objectName: "profileSubtitle"
                                Layout.fillWidth: true
                                text: head.view.subtitle
                                elide: Text.ElideRight
                                color: head.textSecondary
                                font.pixelSize: 13
                            }
                        }
                    }
                    Flow {
                        objectName: "profileChips"
                        Layout.fillWidth: true
                        visible: head.view.chips.length > 0
                        spacing: 8
                        Repeater {
                            model: head.view.chips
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
                        visible: head.view.allergiesText.length > 0
                        implicitHeight: allergyRow.implicitHeight + 20
                        radius: 10
                        color: AppTheme.withOpacity(AppTheme.caution, 36 / 255)
                        RowLayout {
                            id: allergyRow
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                            spacing: 8
                            AppIcon { name: "warning"; size: 20; color: AppTheme.caution }
                            AppLabel {
                                objectName: "profileAllergies"
                                Layout.fillWidth: true
                                text: head.view.allergiesText
                                wrapMode: Text.WordWrap
                                color: head.dark ? Material.color(Material.Orange, Material.Shade300)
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
                        onClicked: head.view.openNewVisit()
                    }
                    AuthSecondaryButton {
                        objectName: "profileFullHistory"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 48
                        label: "Full History"
                        iconName: "history"
                        onClicked: head.view.openHistory()
                    }
                }
    
                SectionHeader {
                    Layout.fillWidth: true
                    title: "Lab Reports"
                    IconTextButton {
                        objectName: "profileAddReport"
                        text: "Add Report"
                        iconName: "upload_file"
                        onClicked: head.cards.addReportRequested()
                    }
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: head.view.labReportsSection.busy
                    running: visible
                }
                AppLabel {
                    objectName: "labReportsFailure"
                    Layout.fillWidth: true
                    visible: head.view.labReportsSection.failure.length > 0
                    text: head.view.labReportsSection.failure
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                    font.pixelSize: 13
                }
                AppLabel {
                    objectName: "labReportsEmpty"
                    Layout.fillWidth: true
                    visible: head.view.labReportsSection.empty
                    text: "No lab reports for this patient yet."
                    color: head.textSecondary
                    font.pixelSize: 13
                }
            }
        }

        // The lab report tiles, the timeline's heading and the visit cards, in that order.
        delegate: ProfileCardRow {}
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
