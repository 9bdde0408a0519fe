import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Pharmacy
import Tovira.Theme
import Tovira.Visits

// The page of "/patients/:id/history": the patient's visits, invoices and lab reports as one
// timeline, newest first; a visit with a prescription offers dispensing.
Page {
    id: screen
    objectName: "patientHistoryScreen"
    property var patient
    readonly property bool dark: Material.theme === Material.Dark

    PatientHistoryView {
        id: view
        objectName: "patientHistoryView"
        container: AppServices.container
        patient: screen.patient
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    // Only ever opened on top of another page.
    header: PatientCareAppBar { title: view.title }

    BusyIndicator {
        objectName: "historySpinner"
        anchors.centerIn: parent
        visible: view.loading
        running: visible
    }

    PatientCardList {
        id: list
        objectName: "patientHistoryBody"
        anchors.fill: parent
        visible: !view.loading
        spacing: 12
        history: view
        model: view.timeline
        // Each opening starts afresh.
        onDispenseRequested: (prescription) => dispenseDialog.createObject(screen, { prescription: prescription })

        header: Item {
            id: head
            readonly property PatientCardList cards: head.ListView.view as PatientCardList
            readonly property PatientHistoryView view: head.cards ? head.cards.history : null
            width: head.cards ? head.cards.width : 0
            implicitHeight: 16 + (top.implicitHeight > 0 ? top.implicitHeight + 12 : 0)
            ColumnLayout {
                id: top
                x: head.cards ? head.cards.cardX : 0
                y: 16
                width: head.cards ? head.cards.cardWidth : 0
                spacing: 12
                Repeater {
                    model: head.view ? head.view.failures : []
                    AppLabel {
                        id: failure
                        required property string modelData
                        required property int index
                        objectName: "historyFailure" + failure.index
                        Layout.fillWidth: true
                        text: failure.modelData
                        wrapMode: Text.WordWrap
                        color: AppTheme.error
                        font.pixelSize: 13
                    }
                }
                EmptyState {
                    objectName: "historyEmpty"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, (head.cards ? head.cards.height : 0) - 64)
                    visible: head.view !== null && head.view.timeline.count === 0 && head.view.failures.length === 0
                    message: "No history recorded yet."
                }
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property string icon
            required property string title
            required property string timeText
            required property string subtitle
            required property string tag
            required property string visitId
            readonly property PatientCardList cards: row.ListView.view as PatientCardList
            width: row.cards ? row.cards.width : 0
            height: card.height
            CareCard {
                id: card
                objectName: "timelineCard" + row.index
                x: row.cards ? row.cards.cardX : 0
                width: row.cards ? row.cards.cardWidth : 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 14
                    Rectangle {
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: 40
                        Layout.preferredHeight: 40
                        radius: 20
                        color: AppTheme.primarySoftOf(card.dark)
                        AppIcon { anchors.centerIn: parent; name: row.icon; size: 22; color: AppTheme.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        AppLabel {
                            objectName: "timelineTitle" + row.index
                            Layout.fillWidth: true
                            text: row.title
                            wrapMode: Text.WordWrap
                            color: AppTheme.theme(card.dark).textPrimary
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        AppLabel {
                            objectName: "timelineTime" + row.index
                            Layout.fillWidth: true
                            text: row.timeText
                            color: AppTheme.textSecondary(card.dark)
                            font.pixelSize: 12
                        }
                        AppLabel {
                            objectName: "timelineSubtitle" + row.index
                            Layout.fillWidth: true
                            visible: row.subtitle.length > 0
                            text: row.subtitle
                            wrapMode: Text.WordWrap
                            color: AppTheme.theme(card.dark).textPrimary
                            font.pixelSize: 13
                        }
                        // Visit entries only: the others have no visit id and show nothing here.
                        PrescriptionLinesPart {
                            id: lines
                            Layout.fillWidth: true
                            patientId: row.cards && row.cards.history ? row.cards.history.patientId : ""
                            visitId: row.visitId
                            nameSuffix: String(row.index)
                            actionsAtEnd: false
                            IconTextButton {
                                objectName: "timelineDispense" + row.index
                                text: "Dispense & Deduct Stock"
                                iconName: "local_pharmacy"
                                pixelSize: 12
                                onClicked: row.cards.dispenseRequested(lines.prescription)
                            }
                        }
                    }
                    StatusChip {
                        objectName: "timelineTag" + row.index
                        Layout.alignment: Qt.AlignTop
                        visible: row.tag.length > 0
                        status: row.tag
                    }
                }
            }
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
