import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.Theme
import Tovira.Visits

// One visit of the profile's timeline with what was prescribed at it.
CareCard {
    id: card
    required property ProfileCardRow row
    // The visit's row in the visits list.
    readonly property int index: card.row.sourceRow
    readonly property string visitId: card.row.model.visitId
    // The page's patient, whose visits' prescriptions are read in one query.
    readonly property string patientId: card.list && card.list.profile ? card.list.profile.patientId : ""
    readonly property string dateText: card.row.model.dateText
    readonly property string followUpText: card.row.model.followUpText
    readonly property string chiefComplaint: card.row.model.chiefComplaint
    readonly property string diagnosis: card.row.model.diagnosis
    readonly property var vitals: card.row.model.vitals
    readonly property PatientCardList list: card.row.cards

    objectName: "visitCard" + card.index
    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        AppLabel {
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
            AppLabel {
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
    AppLabel {
        objectName: "visitComplaint" + card.index
        Layout.fillWidth: true
        visible: card.chiefComplaint.length > 0
        text: card.chiefComplaint
        wrapMode: Text.WordWrap
        color: AppTheme.theme(card.dark).textPrimary
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    AppLabel {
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
            AppLabel {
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
        patientId: card.patientId
        visitId: card.visitId
        nameSuffix: String(card.index)
        IconTextButton {
            objectName: "visitDispense" + card.index
            text: "Dispense"
            iconName: "local_pharmacy"
            onClicked: card.list.dispenseRequested(lines.prescription)
        }
        IconTextButton {
            objectName: "visitPrint" + card.index
            text: "Print Prescription"
            iconName: "print"
            onClicked: card.list.profile.printPrescription(lines.prescription)
        }
    }
}
