import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Theme

// "Medicines given:" and one line per prescribed medicine of a visit; nothing while the
// prescription loads, fails or has no lines. Actions of the card go in as children.
ColumnLayout {
    id: part
    required property string patientId
    required property string visitId
    // Object names of the heading and lines end in this suffix.
    property string nameSuffix
    // Whether the actions sit at the end of the row (the profile) or after the lines (the history).
    property bool actionsAtEnd: true
    readonly property alias prescription: rx.prescription
    default property alias actions: actionRow.data
    readonly property bool dark: Material.theme === Material.Dark

    visible: rx.hasLines
    spacing: 4

    VisitPrescriptionPart {
        id: rx
        container: AppServices.container
        patientId: part.patientId
        visitId: part.visitId
    }
    AppLabel {
        objectName: "medicinesGiven" + part.nameSuffix
        Layout.topMargin: 4
        text: "Medicines given:"
        color: AppTheme.theme(part.dark).textPrimary
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Repeater {
        model: rx.lines
        AppLabel {
            id: line
            required property string modelData
            required property int index
            readonly property bool dark: Material.theme === Material.Dark
            readonly property PrescriptionLinesPart owner: line.parent as PrescriptionLinesPart
            objectName: "medicineLine" + (line.owner ? line.owner.nameSuffix : "") + "_" + line.index
            Layout.fillWidth: true
            text: line.modelData
            wrapMode: Text.WordWrap
            color: AppTheme.theme(line.dark).textPrimary
            font.pixelSize: 13
        }
    }
    RowLayout {
        id: actionRow
        Layout.fillWidth: true
        spacing: 4
        Item { Layout.fillWidth: true; visible: part.actionsAtEnd }
    }
}
