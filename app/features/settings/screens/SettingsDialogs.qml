import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Settings
import Tovira.Theme

// The settings page's three dialogs: edit profile, app lock PIN and change password.
Item {
    id: dialogs
    required property SettingsView view

    function openProfile() { profileDialog.open() }
    function openPin() { pinDialog.open() }
    function openPassword() { passwordDialog.open() }

    SettingsFormDialog {
        id: profileDialog
        objectName: "profileDialog"
        title: "Edit Profile"
        form: dialogs.view.profileDialog
        AppTextField {
            objectName: "profileFullName"
            Layout.fillWidth: true
            label: "Full Name"
            text: profileDialog.form.fullName
            errorText: profileDialog.form.nameError
            onTextChanged: profileDialog.form.fullName = text
        }
        AppTextField {
            objectName: "profilePhone"
            Layout.fillWidth: true
            label: "Phone (optional)"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            text: profileDialog.form.phone
            onTextChanged: profileDialog.form.phone = text
        }
    }

    SettingsFormDialog {
        id: pinDialog
        objectName: "pinDialog"
        title: form.title
        saveLabel: "Save PIN"
        form: dialogs.view.pinDialog
        AppTextField {
            objectName: "pinField"
            Layout.fillWidth: true
            label: "6-digit PIN"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhDigitsOnly
            text: pinDialog.form.pin
            errorText: pinDialog.form.pinError
            onTextChanged: pinDialog.form.pin = text
        }
        AppTextField {
            objectName: "pinConfirmField"
            Layout.fillWidth: true
            label: "Confirm PIN"
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhDigitsOnly
            text: pinDialog.form.confirmation
            errorText: pinDialog.form.confirmationError
            onTextChanged: pinDialog.form.confirmation = text
        }
    }

    SettingsFormDialog {
        id: passwordDialog
        objectName: "passwordDialog"
        title: "Change Password"
        form: dialogs.view.passwordDialog
        AppTextField {
            objectName: "newPassword"
            Layout.fillWidth: true
            label: "New Password"
            echoMode: TextInput.Password
            text: passwordDialog.form.password
            errorText: passwordDialog.form.passwordError
            onTextChanged: passwordDialog.form.password = text
        }
        AppTextField {
            objectName: "confirmPassword"
            Layout.fillWidth: true
            label: "Confirm Password"
            echoMode: TextInput.Password
            text: passwordDialog.form.confirmation
            errorText: passwordDialog.form.confirmationError
            onTextChanged: passwordDialog.form.confirmation = text
        }
    }
}
