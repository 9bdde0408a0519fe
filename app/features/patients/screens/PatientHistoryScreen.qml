import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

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

    Flickable {
        id: flick
        objectName: "patientHistoryBody"
        anchors.fill: parent
        visible: !view.loading
        contentHeight: body.implicitHeight + 32
        clip: true
        ScrollBar.vertical: ScrollBar {}

        PatientCardColumn {
            id: body
            patientId: view.patientId
            width: Math.min(700, flick.width - 32)
            x: (flick.width - width) / 2
            y: 16
            spacing: 12
            // Each opening starts afresh.
            onDispenseRequested: (prescription) => dispenseDialog.createObject(screen, { prescription: prescription })

            Repeater {
                model: view.failures
                Label {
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
                Layout.preferredHeight: Math.max(implicitHeight, flick.height - 64)
                visible: view.timeline.count === 0 && view.failures.length === 0
                message: "No history recorded yet."
            }
            Repeater {
                model: view.timeline
                CareCard {
                    id: card
                    required property int index
                    required property string icon
                    required property string title
                    required property string timeText
                    required property string subtitle
                    required property string tag
                    required property string visitId
                    readonly property PatientCardColumn column: card.parent as PatientCardColumn
                    objectName: "timelineCard" + card.index
                    Layout.fillWidth: true
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 14
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            radius: 20
                            color: AppTheme.primarySoftOf(card.dark)
                            AppIcon { anchors.centerIn: parent; name: card.icon; size: 22; color: AppTheme.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                objectName: "timelineTitle" + card.index
                                Layout.fillWidth: true
                                text: card.title
                                wrapMode: Text.WordWrap
                                color: AppTheme.theme(card.dark).textPrimary
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                            Label {
                                objectName: "timelineTime" + card.index
                                Layout.fillWidth: true
                                text: card.timeText
                                color: AppTheme.textSecondary(card.dark)
                                font.pixelSize: 12
                            }
                            Label {
                                objectName: "timelineSubtitle" + card.index
                                Layout.fillWidth: true
                                visible: card.subtitle.length > 0
                                text: card.subtitle
                                wrapMode: Text.WordWrap
                                color: AppTheme.theme(card.dark).textPrimary
                                font.pixelSize: 13
                            }
                            // Visit entries only: the others have no visit id and show nothing here.
                            PrescriptionLinesPart {
                                id: lines
                                Layout.fillWidth: true
                                patientId: card.column ? card.column.patientId : ""
                                visitId: card.visitId
                                nameSuffix: String(card.index)
                                actionsAtEnd: false
                                IconTextButton {
                                    objectName: "timelineDispense" + card.index
                                    text: "Dispense & Deduct Stock"
                                    iconName: "local_pharmacy"
                                    pixelSize: 12
                                    onClicked: card.column.dispenseRequested(lines.prescription)
                                }
                            }
                        }
                        StatusChip {
                            objectName: "timelineTag" + card.index
                            Layout.alignment: Qt.AlignTop
                            visible: card.tag.length > 0
                            status: card.tag
                        }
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
