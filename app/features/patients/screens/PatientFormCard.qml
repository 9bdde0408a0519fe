import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.Theme

// The patient form of the registration and edit pages: one card, at most 600 wide, centred
// and scrolling; the fields are checked by the form when the button is pressed.
ScrollView {
    id: root
    required property PatientForm form
    property string heading
    property string buttonLabel
    property bool busy: false
    property string errorText
    readonly property bool dark: Material.theme === Material.Dark

    signal submitClicked()

    // A failure shown after the button is pressed scrolls into view, as the fields' messages do.
    onErrorTextChanged: if (errorText.length > 0) ScrollReveal.reveal(errorBox)

    // Fixed, so that the page around it does not size itself from the width it gives back.
    implicitWidth: 600
    implicitHeight: 480
    contentWidth: availableWidth
    clip: true

    component ChoiceField: ColumnLayout {
        id: choice
        property string label
        property var choices: []
        property string value
        signal chosen(string value)
        spacing: 6
        FieldLabel { text: choice.label }
        AppComboBox {
            id: box
            objectName: choice.objectName.length > 0 ? choice.objectName + "Box" : ""
            Layout.fillWidth: true
            model: choice.choices
            currentIndex: choice.choices.indexOf(choice.value)
            displayText: currentIndex < 0 ? "" : currentText
            onActivated: (index) => choice.chosen(choice.choices[index])
        }
    }

    Item {
        width: root.availableWidth
        implicitHeight: card.implicitHeight + 48

        Rectangle {
            id: card
            objectName: "patientFormCard"
            width: Math.min(600, parent.width - 32)
            anchors.horizontalCenter: parent.horizontalCenter
            y: 24
            implicitHeight: column.implicitHeight + 48
            radius: 16
            color: AppTheme.cardBackground(root.dark)
            border.color: AppTheme.borderColor(root.dark)

            ColumnLayout {
                id: column
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
                spacing: 16

                AppLabel {
                    objectName: "patientFormHeading"
                    Layout.fillWidth: true
                    text: root.heading
                    elide: Text.ElideRight
                    color: AppTheme.theme(root.dark).textPrimary
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                AppTextField {
                    objectName: "fullNameField"
                    Layout.fillWidth: true
                    label: "Full Name *"
                    prefixIcon: "person"
                    text: root.form.fullName
                    errorText: root.form.fullNameError
                    onTextChanged: root.form.fullName = text
                }
                AppTextField {
                    objectName: "mobileField"
                    Layout.fillWidth: true
                    label: "Mobile Number *"
                    prefixIcon: "phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: root.form.mobile
                    errorText: root.form.mobileError
                    onTextChanged: root.form.mobile = text
                }
                AppTextField {
                    objectName: "cnicField"
                    Layout.fillWidth: true
                    label: "CNIC (optional)"
                    prefixIcon: "badge"
                    text: root.form.cnic
                    onTextChanged: root.form.cnic = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    AppPickerField {
                        objectName: "dateOfBirth"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        // Both halves hang from the top, so that the age's message grows the row
                        // downwards without moving either box.
                        Layout.alignment: Qt.AlignTop
                        label: "Date of Birth"
                        iconName: "cake"
                        text: root.form.dateOfBirthText
                        onClicked: root.form.pickDateOfBirth()
                    }
                    AppTextField {
                        objectName: "ageField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        label: "Age"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: root.form.ageText
                        errorText: root.form.ageError
                        onTextChanged: root.form.ageText = text
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ChoiceField {
                        objectName: "genderField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Gender"
                        choices: root.form.genderChoices
                        value: root.form.gender
                        onChosen: (value) => root.form.gender = value
                    }
                    ChoiceField {
                        objectName: "bloodGroupField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: "Blood Group"
                        choices: root.form.bloodGroupChoices
                        value: root.form.bloodGroup
                        onChosen: (value) => root.form.bloodGroup = value
                    }
                }
                AppTextArea {
                    objectName: "addressField"
                    Layout.fillWidth: true
                    label: "Address"
                    prefixIcon: "home"
                    lines: 2
                    text: root.form.address
                    onTextChanged: root.form.address = text
                }
                AppTextField {
                    objectName: "allergiesField"
                    Layout.fillWidth: true
                    label: "Allergies"
                    prefixIcon: "warning"
                    text: root.form.allergies
                    onTextChanged: root.form.allergies = text
                }
                AppTextField {
                    objectName: "emergencyContactField"
                    Layout.fillWidth: true
                    label: "Emergency Contact"
                    prefixIcon: "contact_phone"
                    text: root.form.emergencyContact
                    onTextChanged: root.form.emergencyContact = text
                }
                AppTextArea {
                    objectName: "notesField"
                    Layout.fillWidth: true
                    label: "Notes"
                    prefixIcon: "note"
                    lines: 3
                    text: root.form.notes
                    onTextChanged: root.form.notes = text
                }
                Rectangle {
                    id: errorBox
                    objectName: "patientFormErrorBox"
                    Layout.fillWidth: true
                    visible: root.errorText.length > 0
                    implicitHeight: errorRow.implicitHeight + 24
                    radius: 12
                    color: AppTheme.withOpacity(AppTheme.error, 0.10)
                    RowLayout {
                        id: errorRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 10
                        AppIcon { Layout.alignment: Qt.AlignTop; name: "error_outline"; color: AppTheme.error; size: 20 }
                        AppLabel {
                            objectName: "patientFormErrorText"
                            Layout.fillWidth: true
                            text: root.errorText
                            color: AppTheme.error
                            wrapMode: Text.WordWrap
                            font.pixelSize: 13
                        }
                    }
                }
                AppButton {
                    id: submitButton
                    objectName: "patientFormSubmit"
                    Layout.fillWidth: true
                    text: root.busy ? "" : root.buttonLabel
                    enabled: !root.busy
                    onClicked: root.submitClicked()
                    BusyIndicator {
                        objectName: "patientFormSpinner"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: root.busy
                        running: visible
                        Material.accent: AppTheme.theme(root.dark).onPrimary
                    }
                }
            }
        }
    }
}
