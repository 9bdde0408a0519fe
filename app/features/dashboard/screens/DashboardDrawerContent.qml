import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Dashboard
import Tovira.App
import Tovira.Sync
import Tovira.Theme

// What the dashboard's drawer shows: the clinic, every page the role may open, the sync state.
ColumnLayout {
    id: part
    required property DashboardScreen screen
    required property DashboardView view
    required property Drawer drawer

    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 16
        spacing: 12
        Rectangle {
            width: 40; height: 40; radius: 12
            color: AppTheme.withOpacity(AppTheme.primary, 0.14)
            AppIcon { anchors.centerIn: parent; name: "monitor_heart"; size: 22; color: AppTheme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                text: "Vornel Soft"
                font.pixelSize: 16
                font.bold: true
                color: part.screen.theme.appBarText
            }
            AppLabel {
                objectName: "dashboardDrawerClinic"
                Layout.fillWidth: true
                text: part.view.drawerClinicName
                maximumLineCount: 2
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                font.pixelSize: 12
                color: AppTheme.textSecondary(part.screen.dark)
            }
        }
    }
    MenuSeparator { Layout.fillWidth: true }
    ListView {
        id: drawerList
        objectName: "dashboardDrawerList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: [{ path: "/dashboard", icon: "dashboard", label: "Dashboard", accent: AppTheme.primary }, ...Array.from(part.view.navEntries)]
        function choose(index, path) {
            part.drawer.close();
            if (index === 0)
                AppServices.go("/dashboard");
            else
                AppServices.push(path);
        }
        delegate: ItemDelegate {
            readonly property bool dark: Material.theme === Material.Dark
            id: tile
            required property var modelData
            required property int index
            objectName: "drawerEntry_" + tile.modelData.path
            width: ListView.view ? ListView.view.width : 0
            contentItem: RowLayout {
                spacing: 12
                Rectangle {
                    width: 34; height: 34; radius: 10
                    color: AppTheme.withOpacity(tile.modelData.accent, 0.14)
                    AppIcon { anchors.centerIn: parent; name: tile.modelData.icon; size: 18; color: tile.modelData.accent }
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: tile.modelData.label
                    font.pixelSize: 14
                    color: AppTheme.theme(tile.dark).appBarText
                }
            }
            onClicked: tile.ListView.view.choose(tile.index, tile.modelData.path)
        }
    }
    MenuSeparator { Layout.fillWidth: true }
    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 8
        SyncStatusIndicator {
            objectName: "dashboardDrawerSyncIndicator"
            container: AppServices.container
        }
        AppLabel {
            text: "Sync & offline status"
            font.pixelSize: 13
            color: AppTheme.textSecondary(part.screen.dark)
        }
    }
}
