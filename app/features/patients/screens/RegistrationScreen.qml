import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Theme

// The page of "/patients/register": the patient form, and once saved the ways on.
Page {
    id: screen
    objectName: "registrationScreen"
    readonly property bool dark: Material.theme === Material.Dark

    RegistrationForm {
        id: form
        objectName: "registrationForm"
        container: AppServices.container
        onSaved: savedDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientAppBar {
        title: "Patient Registration"
        onBackClicked: form.back()
    }

    PatientFormCard {
        anchors.fill: parent
        form: form
        heading: "New Patient"
        buttonLabel: "Register Patient"
        busy: form.busy
        errorText: form.errorText
        onSubmitClicked: form.submit()
    }

    AppDialog {
        id: savedDialog
        objectName: "patientSavedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 48 : 480)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: "Patient registered successfully"

        contentItem: AppLabel {
            text: "Saved on this device. The patient ID will be assigned after the next successful sync."
            wrapMode: Text.WordWrap
            color: AppTheme.theme(screen.dark).textPrimary
            font.pixelSize: 14
        }
        footer: Flow {
            spacing: 8
            padding: 16
            AppButton {
                objectName: "startVisitButton"
                text: "Start Visit Now"
                iconName: "medical_services"
                onClicked: { savedDialog.close(); form.startVisit() }
            }
            TextButton {
                objectName: "editDetailsButton"
                text: "Edit Details"
                iconName: "edit"
                onClicked: { savedDialog.close(); form.editDetails() }
            }
            TextButton {
                objectName: "registerAnotherButton"
                text: "Register Another"
                onClicked: { savedDialog.close(); form.registerAnother() }
            }
            TextButton {
                objectName: "goToDashboardButton"
                text: "Go to Dashboard"
                onClicked: { savedDialog.close(); form.goToDashboard() }
            }
        }
    }
}
