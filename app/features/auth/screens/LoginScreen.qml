import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Auth
import Tovira.App
import Tovira.Theme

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

    AppDialog {
        id: moveAsideDialog
        objectName: "moveLockedDataDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, parent ? parent.width - 48 : 520)
        modal: true
        closePolicy: Popup.CloseOnEscape
        title: "Move the locked data aside?"

        contentItem: AppLabel {
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: AppTheme.theme(screen.dark).textPrimary
            font.pixelSize: 14
            text: "The locked local data will be moved, unchanged, into a new folder beside it and kept there: nothing is deleted. This computer then starts with empty local data, which the backend fills after you sign in.\n\nChanges made on this computer that were not yet sent to the backend stay in the locked file. They will not be shown or sent unless its key is found again."
        }
        footer: Flow {
            spacing: 8
            padding: 16
            AppButton {
                objectName: "confirmMoveLockedData"
                text: "Move Aside and Start Fresh"
                iconName: "drive_file_move"
                onClicked: { moveAsideDialog.close(); form.moveLockedDataAside() }
            }
            TextButton {
                objectName: "cancelMoveLockedData"
                text: "Cancel"
                onClicked: moveAsideDialog.close()
            }
        }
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
                // Once the locked data is set aside its message no longer holds.
                visible: form.errorText.length > 0 && form.movedAsideTo.length === 0
                message: form.errorText
            }
            AuthSecondaryButton {
                objectName: "moveLockedDataButton"
                Layout.fillWidth: true
                visible: form.dataLocked && form.movedAsideTo.length === 0
                label: "Move Locked Data Aside"
                iconName: "drive_file_move"
                enabled: !form.busy
                onClicked: moveAsideDialog.open()
            }
            AppLabel {
                objectName: "movedAsideNotice"
                Layout.fillWidth: true
                visible: form.movedAsideTo.length > 0 || form.moveAsideError.length > 0
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                textFormat: Text.PlainText
                color: AppTheme.theme(screen.dark).textPrimary
                font.pixelSize: 13
                text: form.moveAsideError.length > 0 ? form.moveAsideError
                    : "The locked data was moved, unchanged, to " + form.movedAsideTo
                      + " and is kept there. Sign in to start fresh from the backend."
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
