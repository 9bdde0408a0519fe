import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Visits
import Tovira.App
import Tovira.Theme

// The page of "/patients/:id/new-visit": one consultation of the patient, saved on to the
// prescription builder.
Page {
    id: screen
    objectName: "newVisitScreen"
    property var patient
    readonly property bool dark: Material.theme === Material.Dark
    // The page fills its place; its size does not follow the scrolled content.
    contentWidth: 0
    contentHeight: 0

    NewVisitForm {
        id: form
        objectName: "newVisitForm"
        patient: screen.patient
        container: AppServices.container
    }

    // One box of the vitals grid, writing its text to the form's field of the same name.
    component VitalField: AppTextField {
        id: vital
        required property NewVisitForm visitForm
        required property string field
        objectName: "visit_" + vital.field
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        onTextChanged: vital.visitForm.setText(vital.field, text)
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientCareAppBar { title: form.title }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: card.height + 32

        CareCard {
            id: card
            width: Math.min(600, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            y: 16

            AppLabel {
                text: "Visit Details"
                color: AppTheme.theme(screen.dark).textPrimary
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            AppTextField {
                objectName: "visitChiefComplaint"
                Layout.fillWidth: true
                label: "Chief Complaint"
                onTextChanged: form.setText("chiefComplaint", text)
            }
            AppTextArea {
                objectName: "visitSymptoms"
                Layout.fillWidth: true
                label: "Symptoms"
                lines: 2
                onTextChanged: form.setText("symptoms", text)
            }
            FieldLabel { text: "Doctor" }
            AppComboBox {
                objectName: "visitDoctor"
                Layout.fillWidth: true
                model: form.doctorLabels
                currentIndex: form.doctorIndex
                onActivated: (index) => form.chooseDoctor(index)
            }
            FieldLabel { text: "Visit type" }
            AppComboBox {
                objectName: "visitType"
                Layout.fillWidth: true
                model: form.visitTypes
                currentIndex: form.visitTypeIndex
                onActivated: (index) => form.visitType = form.visitTypes[index]
            }
            AppLabel {
                text: "Vitals"
                color: AppTheme.theme(screen.dark).textPrimary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 12
                VitalField { visitForm: form; field: "bloodPressure"; label: "Blood Pressure"; hint: "120/80" }
                VitalField { visitForm: form; field: "pulse"; label: "Pulse" }
                VitalField { visitForm: form; field: "temperature"; label: "Temperature" }
                VitalField { visitForm: form; field: "oxygenSaturation"; label: "Oxygen Sat. %" }
                VitalField { visitForm: form; field: "weight"; label: "Weight (kg)" }
                VitalField { visitForm: form; field: "height"; label: "Height (cm)" }
            }
            AppTextArea {
                objectName: "visitDiagnosis"
                Layout.fillWidth: true
                label: "Diagnosis"
                lines: 2
                onTextChanged: form.setText("diagnosis", text)
            }
            AppTextArea {
                objectName: "visitDoctorNotes"
                Layout.fillWidth: true
                label: "Doctor Notes"
                lines: 3
                onTextChanged: form.setText("doctorNotes", text)
            }
            AppPickerField {
                objectName: "visitFollowUp"
                Layout.fillWidth: true
                label: "Follow-up Date"
                text: form.followUpText
                onClicked: form.pickFollowUpDate()
            }
            ErrorBox {
                objectName: "visitError"
                Layout.fillWidth: true
                message: form.errorText
            }
            BusyButton {
                objectName: "visitSave"
                Layout.fillWidth: true
                text: "Save Visit & Continue to Prescription"
                busy: form.busy
                onClicked: form.submit()
            }
        }
    }
}
