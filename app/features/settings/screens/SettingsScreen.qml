import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Settings
import Tovira.App
import Tovira.Theme

// The page of "/settings": the signed-in user's profile and security, and for an admin the
// clinic's invite code and staff.
Page {
    id: page
    objectName: "settingsScreen"
    readonly property bool dark: Material.theme === Material.Dark

    SettingsView {
        id: settingsView
        container: AppServices.container
        onProfileDialogRequested: dialogs.openProfile()
        onPinDialogRequested: dialogs.openPin()
        onPasswordDialogRequested: dialogs.openPassword()
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.foreground: AppTheme.theme(page.dark).appBarText
        Material.elevation: 0
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 20
            text: "Settings"
            font: AppTheme.theme(page.dark).titleLarge
            color: AppTheme.theme(page.dark).appBarText
        }
    }

    BusyIndicator {
        objectName: "settingsLoading"
        anchors.centerIn: parent
        visible: !settingsView.hasProfile
        running: visible
        Material.accent: AppTheme.primary
    }

    Flickable {
        id: scroller
        objectName: "settingsList"
        anchors.fill: parent
        visible: settingsView.hasProfile
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(16, (scroller.width - width) / 2)
            y: 16
            width: Math.min(760, scroller.width - 32)
            spacing: 10

            Rectangle {
                objectName: "profileCard"
                Layout.fillWidth: true
                implicitHeight: profileRow.implicitHeight + 32
                radius: 16
                color: AppTheme.cardBackground(page.dark)
                border.color: AppTheme.borderColor(page.dark)
                RowLayout {
                    id: profileRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 56
                        Layout.preferredHeight: 56
                        radius: 28
                        color: AppTheme.primarySoftOf(page.dark)
                        AppLabel {
                            objectName: "profileAvatar"
                            anchors.centerIn: parent
                            text: settingsView.avatarLetter
                            color: AppTheme.primary
                            font.pixelSize: 24
                            font.weight: Font.Bold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel {
                            objectName: "profileName"
                            Layout.fillWidth: true
                            text: settingsView.fullName
                            elide: Text.ElideRight
                            color: AppTheme.theme(page.dark).textPrimary
                            font.pixelSize: 18
                            font.weight: Font.Bold
                        }
                        AppLabel {
                            objectName: "profileEmail"
                            Layout.fillWidth: true
                            text: settingsView.email
                            elide: Text.ElideRight
                            color: AppTheme.textSecondary(page.dark)
                            font.pixelSize: 13
                        }
                        AppLabel {
                            objectName: "profileRole"
                            text: settingsView.roleLabel
                            color: AppTheme.primary
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            SettingsTile {
                objectName: "profileTile"
                iconName: "person"
                title: "Profile"
                subtitle: "Edit your name and phone number"
                onClicked: settingsView.openEditProfile()
            }
            SettingsTile {
                objectName: "appLockTile"
                iconName: "lock"
                title: "App lock"
                subtitle: settingsView.appLockSubtitle
                chevron: !settingsView.pinEnabled
                onClicked: settingsView.openAppLock()
                Button {
                    objectName: "disableAppLockButton"
                    visible: settingsView.pinEnabled
                    text: "Disable"
                    flat: true
                    Material.foreground: AppTheme.primary
                    font.capitalization: Font.MixedCase
                    onClicked: settingsView.disableAppLock()
                }
            }
            SettingsTile {
                objectName: "securityTile"
                iconName: "security"
                title: "Security"
                subtitle: "Change your password"
                onClicked: settingsView.openChangePassword()
            }
            SettingsTile {
                objectName: "notificationsTile"
                iconName: "notifications"
                title: "Notifications"
                subtitle: "Coming in a later version"
                chevron: false
                Switch { checked: false; enabled: false }
            }
            SettingsTile {
                id: darkTile
                objectName: "darkModeTile"
                iconName: "dark_mode"
                title: "Dark Mode"
                subtitle: "Light and dark appearance"
                chevron: false
                onClicked: settingsView.setDarkMode(!settingsView.darkMode)
                Item {
                    implicitWidth: darkSwitch.implicitWidth
                    implicitHeight: darkSwitch.implicitHeight
                    Switch {
                        id: darkSwitch
                        objectName: "darkModeSwitch"
                        anchors.fill: parent
                        // One choice at a time: the profile is saved on the backend.
                        enabled: !settingsView.darkModeSaving
                        checked: settingsView.darkMode
                        // The switch shows the stored profile: put back until the saved one arrives.
                        onToggled: {
                            settingsView.setDarkMode(checked)
                            checked = Qt.binding(() => settingsView.darkMode)
                        }
                    }
                    // Beside the switch, outside its room, so that nothing moves while it waits.
                    BusyIndicator {
                        objectName: "darkModeSaving"
                        anchors.right: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        visible: settingsView.darkModeSaving
                        running: visible
                        Material.accent: AppTheme.primary
                    }
                }
            }

            SettingsAdminCards {
                Layout.fillWidth: true
                Layout.topMargin: 6
                visible: settingsView.isAdmin
                view: settingsView
            }
        }
    }

    SettingsDialogs {
        id: dialogs
        view: settingsView
    }
}
