import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The page of "/login": e-mail, password and remember-me, handed to the session holder.
Item {
    id: screen
    objectName: "loginScreen"
    readonly property bool dark: Material.theme === Material.Dark

    LoginForm {
        id: form
        objectName: "loginForm"
        auth: AppServices.auth
        container: AppServices.container
    }

    AuthLayout {
        anchors.fill: parent
        pitch: "The offline-first clinic system built for small Pakistani clinics — patients, visits, billing, prescriptions, online or offline."
        highlight: "online or offline"
        title: "Welcome Back"
        subtitle: "Sign in to continue to your account"

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 14

            AuthField {
                objectName: "loginEmail"
                Layout.fillWidth: true
                hint: "Email Address"
                prefixIcon: "email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                errorText: form.emailError
                inputEnabled: !form.busy
                onTextChanged: form.email = text
            }
            AuthField {
                objectName: "loginPassword"
                Layout.fillWidth: true
                hint: "Password"
                prefixIcon: "lock"
                echoMode: form.passwordHidden ? TextInput.Password : TextInput.Normal
                errorText: form.passwordError
                inputEnabled: !form.busy
                onTextChanged: form.password = text
                onSubmitted: form.submit()
                suffix: ToolButton {
                    objectName: "loginPasswordToggle"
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
            RowLayout {
                Layout.fillWidth: true
                CheckBox {
                    objectName: "loginRememberMe"
                    text: "Remember me"
                    checked: form.rememberMe
                    enabled: !form.busy
                    Material.accent: AppTheme.primary
                    onToggled: form.rememberMe = checked
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "loginForgotPassword"
                    text: "Forgot Password?"
                    flat: true
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.theme(screen.dark).textButton
                    onClicked: form.forgotPassword()
                }
            }
            AuthErrorBox {
                objectName: "loginErrorBox"
                Layout.fillWidth: true
                visible: form.errorText.length > 0
                message: form.errorText
            }
            AuthPrimaryButton {
                objectName: "loginButton"
                Layout.fillWidth: true
                label: "Login"
                iconName: "login"
                busy: form.busy
                onClicked: form.submit()
            }
            AuthOrDivider {
                Layout.fillWidth: true
            }
            AuthSecondaryButton {
                objectName: "createAccountButton"
                Layout.fillWidth: true
                label: "Create New Account"
                iconName: "person_add_alt"
                enabled: !form.busy
                onClicked: AppServices.go("/signup")
            }
        }
    }
}
