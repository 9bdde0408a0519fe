import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Theme

// The page of "/patients/:id/edit": the patient form filled with the stored values.
Page {
    id: screen
    objectName: "patientEditScreen"
    property var patient
    readonly property bool dark: Material.theme === Material.Dark

    PatientEditForm {
        id: form
        objectName: "patientEditForm"
        patient: screen.patient
        container: AppServices.container
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientAppBar {
        title: "Edit Patient"
        onBackClicked: form.back()
    }

    PatientFormCard {
        anchors.fill: parent
        form: form
        heading: form.heading
        buttonLabel: "Save Changes"
        busy: form.busy
        errorText: form.errorText
        onSubmitClicked: form.submit()
    }
}
