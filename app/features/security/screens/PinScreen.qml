import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Security
import Tovira.App
import Tovira.Theme

// Covers every page while the lock is closed: the signed-in user's 6-digit PIN opens it.
Rectangle {
    id: screen
    objectName: "pinScreen"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var auth: AppServices.auth

    color: AppTheme.theme(dark).pageBackground

    PinScreenForm {
        id: form
        objectName: "pinForm"
        lock: AppServices.appLock
    }

    // No system back action reaches the pages below.
    Keys.onBackPressed: (event) => event.accepted = true
    focus: true

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(360, screen.width - 48)
        spacing: 12

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 64
            color: AppTheme.primary
        }
        AppLabel {
            objectName: "pinTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "App locked"
            font.pixelSize: 24
            font.bold: true
            color: AppTheme.theme(screen.dark).textPrimary
        }
        AppLabel {
            objectName: "pinPrompt"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: form.prompt(screen.auth ? screen.auth.signedIn : false,
                                       screen.auth && screen.auth.signedIn ? screen.auth.profile.fullName : "")
            font.pixelSize: 14
            color: AppTheme.textSecondary(screen.dark)
        }
        AppTextField {
            id: pinField
            objectName: "pinField"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: "6-digit PIN"
            errorText: form.errorText
            // Also while a wait after too many wrong tries counts down.
            inputEnabled: !form.busy && form.waitSeconds === 0
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhDigitsOnly
            field.passwordCharacter: "•"
            field.maximumLength: 6
            field.validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
            field.focus: true
            text: form.pin
            onTextChanged: form.pin = text
            onSubmitted: form.unlock()
            Component.onCompleted: field.forceActiveFocus()
        }
        AppButton {
            objectName: "pinUnlock"
            Layout.fillWidth: true
            text: form.busy ? "" : "Unlock"
            enabled: form.waitSeconds === 0
            onClicked: if (!form.busy) form.unlock()
            BusyIndicator {
                anchors.centerIn: parent
                visible: form.busy
                running: form.busy
                width: 24
                height: 24
                Material.accent: "white"
            }
        }
    }
}
