import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme
import Tovira.App

// The wide frame's status bar: clock, signed-in user, state of unsaved data, version.
Rectangle {
    id: bar
    objectName: "statusBar"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var auth: AppServices.auth

    color: AppTheme.cardBackground(dark)
    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.borderColor(bar.dark) }

    StatusBarModel {
        id: model
        signedIn: bar.auth ? bar.auth.signedIn : false
        profileName: bar.auth && bar.auth.signedIn ? bar.auth.profile.fullName : ""
        pendingChanges: AppServices.pendingChanges
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        AppLabel {
            objectName: "statusClock"
            text: model.clockText
            color: AppTheme.textSecondary(bar.dark)
            font.pixelSize: 11
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            visible: model.signedIn
            spacing: 4
            AppIcon { name: "person"; size: 14; color: AppTheme.textSecondary(bar.dark) }
            AppLabel {
                objectName: "statusSession"
                text: model.sessionText
                color: AppTheme.textSecondary(bar.dark)
                font.pixelSize: 11
            }
        }
        RowLayout {
            spacing: 4
            readonly property color tint: model.saved ? AppTheme.success : AppTheme.warning
            AppIcon { name: model.saved ? "check_circle" : "sync"; size: 14; color: parent.tint }
            AppLabel {
                objectName: "statusData"
                text: model.dataStatusText
                color: parent.tint
                font.pixelSize: 11
            }
        }
        AppLabel {
            objectName: "statusVersion"
            visible: model.versionText.length > 0
            text: model.versionText
            color: AppTheme.textSecondary(bar.dark)
            font.pixelSize: 11
        }
    }
}
