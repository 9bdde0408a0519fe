import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Auth
import Tovira.App
import Tovira.Theme

// The page of "/signup": create a clinic, or join one with an invite code.
Item {
    id: screen
    objectName: "signupScreen"
    readonly property bool dark: Material.theme === Material.Dark

    SignupForm {
        id: form
        objectName: "signupForm"
        auth: AppServices.auth
    }

    AuthLayout {
        anchors.fill: parent
        pitch: "Start your clinic on Tovira System in minutes, or join your team with the invite code from your clinic admin."
        title: "Create Account"
        subtitle: "Set up your clinic, or join one with an invite code"

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                SignupModeButton {
                    objectName: "signupModeCreate"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Create New Clinic"
                    iconName: "domain_add"
                    selected: form.createClinic
                    enabled: !form.busy
                    onClicked: form.createClinic = true
                }
                SignupModeButton {
                    objectName: "signupModeJoin"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Join Existing Clinic"
                    iconName: "group_add"
                    selected: !form.createClinic
                    enabled: !form.busy
                    onClicked: form.createClinic = false
                }
            }
            AppTextField {
                objectName: "signupFullName"
                Layout.fillWidth: true
                label: "Full Name"
                prefixIcon: "person"
                errorText: form.fullNameError
                inputEnabled: !form.busy
                onTextChanged: form.fullName = text
            }
            AppTextField {
                objectName: "signupEmail"
                Layout.fillWidth: true
                label: "Email"
                prefixIcon: "email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: form.emailError
                inputEnabled: !form.busy
                onTextChanged: form.email = text
            }
            AppTextField {
                objectName: "signupPassword"
                Layout.fillWidth: true
                label: "Password"
                prefixIcon: "lock"
                echoMode: form.passwordHidden ? TextInput.Password : TextInput.Normal
                errorText: form.passwordError
                inputEnabled: !form.busy
                onTextChanged: form.password = text
                suffix: ToolButton {
                    objectName: "signupPasswordToggle"
                    width: 36
                    height: 36
                    contentItem: AppIcon {
                        name: form.passwordHidden ? "visibility" : "visibility_off"
                        size: 20
                        color: AppTheme.textSecondary(screen.dark)
                    }
                    onClicked: form.togglePasswordHidden()
                }
            }
            AppTextField {
                objectName: "signupClinicName"
                Layout.fillWidth: true
                visible: form.createClinic
                label: "Clinic Name"
                prefixIcon: "local_hospital"
                errorText: form.clinicNameError
                inputEnabled: !form.busy
                onTextChanged: form.clinicName = text
            }
            AppTextField {
                objectName: "signupWhatsApp"
                Layout.fillWidth: true
                visible: form.createClinic
                label: "WhatsApp Number"
                hint: "0300 1234567 or +44 7911 123456"
                helperText: "Outside Pakistan? Start with + and your country code"
                prefixIcon: "phone"
                inputMethodHints: Qt.ImhDialableCharactersOnly
                errorText: form.whatsAppError
                inputEnabled: !form.busy
                onTextChanged: form.whatsApp = text
            }
            AppTextField {
                objectName: "signupInviteCode"
                Layout.fillWidth: true
                visible: !form.createClinic
                label: "Clinic Invite Code"
                helperText: "Ask your clinic admin for this code"
                prefixIcon: "key"
                inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                errorText: form.inviteCodeError
                inputEnabled: !form.busy
                onTextChanged: form.inviteCode = text
                onSubmitted: form.submit()
            }
            AuthErrorBox {
                objectName: "signupErrorBox"
                Layout.fillWidth: true
                visible: form.errorText.length > 0
                message: form.errorText
            }
            AuthPrimaryButton {
                objectName: "signupButton"
                Layout.fillWidth: true
                label: "Sign Up"
                iconName: "person_add_alt"
                busy: form.busy
                onClicked: form.submit()
            }
            AuthOrDivider {
                Layout.fillWidth: true
            }
            AuthSecondaryButton {
                objectName: "backToLoginButton"
                Layout.fillWidth: true
                label: "Back to Login"
                iconName: "login"
                enabled: !form.busy
                onClicked: AppServices.go("/login")
            }
        }
    }
}
