import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Dashboard
import Tovira.App
import Tovira.Sync
import Tovira.Theme

// The page of "/dashboard": greeting, six figures of the day, the panels, the way to every
// page the role may open, and sign-out guarded against losing unsynchronised changes.
Page {
    id: screen
    objectName: "dashboardScreen"
    readonly property bool dark: Material.theme === Material.Dark
    // The frame's rule, from the window's width: the page is narrower than the window by the side bar.
    readonly property bool wide: (Window.window ? Window.window.width : width) >= AppTheme.wideLayoutMinWidth
    readonly property var theme: AppTheme.theme(dark)
    readonly property var auth: AppServices.auth

    DashboardView {
        id: view
        objectName: "dashboardView"
        container: AppServices.container
        profile: screen.auth ? screen.auth.profile : ({})
        onUnsyncedChangesFound: (message) => {
            if (unsyncedDialog.status === Loader.Null)
                unsyncedDialog.setSource(Qt.resolvedUrl("UnsyncedChangesDialog.qml"), { screen: screen, view: view });
            const dialog = unsyncedDialog.item as UnsyncedChangesDialog;
            dialog.message = message;
            dialog.open();
        }
    }

    background: Rectangle { color: screen.theme.pageBackground }

    header: ToolBar {
        objectName: "dashboardAppBar"
        height: screen.wide ? implicitHeight : 64
        Material.background: screen.theme.surface
        Material.elevation: 0

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 8

            ToolButton {
                objectName: "dashboardMenuButton"
                visible: !screen.wide
                ToolTip.visible: hovered
                ToolTip.text: "Menu"
                contentItem: AppIcon { name: "menu"; size: 24; color: screen.theme.appBarText }
                onClicked: drawer.open()
            }
            Rectangle {
                visible: !screen.wide
                width: 32; height: 32; radius: 10
                color: AppTheme.withOpacity(AppTheme.primary, 0.14)
                AppIcon { anchors.centerIn: parent; name: "monitor_heart"; size: 20; color: AppTheme.primary }
            }
            AppLabel {
                objectName: "dashboardTitle"
                Layout.fillWidth: true
                Layout.leftMargin: screen.wide ? 8 : 0
                text: screen.wide ? view.appBarTitle : "Vornel Soft"
                elide: Text.ElideRight
                maximumLineCount: 1
                font: screen.theme.titleLarge
                color: screen.theme.appBarText
            }
            // Wide: role pill, sync indicator, logout.
            Rectangle {
                objectName: "dashboardRolePill"
                visible: screen.wide && view.signedIn
                implicitWidth: roleText.implicitWidth + 24
                implicitHeight: 28
                radius: 14
                color: AppTheme.primarySoftOf(screen.dark)
                AppLabel {
                    id: roleText
                    anchors.centerIn: parent
                    text: view.roleLabel
                    color: AppTheme.primary
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            SyncStatusIndicator {
                objectName: "dashboardSyncIndicator"
                visible: screen.wide
                container: AppServices.container
            }
            // A sign-out waits on the server: shown until it ends, either way.
            BusyIndicator {
                objectName: "dashboardSigningOut"
                visible: view.signingOut
                running: visible
                implicitWidth: 32
                implicitHeight: 32
                Material.accent: screen.theme.appBarText
            }
            AppLabel {
                objectName: "dashboardSigningOutText"
                visible: view.signingOut
                text: "Signing out…"
                color: screen.theme.appBarText
                font.pixelSize: 13
            }
            ToolButton {
                objectName: "dashboardLogout"
                visible: screen.wide && !view.signingOut
                ToolTip.visible: hovered
                ToolTip.text: "Logout"
                contentItem: AppIcon { name: "logout"; size: 22; color: screen.theme.appBarText }
                onClicked: view.confirmLogout()
            }
            // Narrow: notifications with a red dot, then the account menu.
            ToolButton {
                objectName: "dashboardNarrowBell"
                visible: !screen.wide
                ToolTip.visible: hovered
                ToolTip.text: "Notifications"
                contentItem: Item {
                    implicitWidth: 24; implicitHeight: 24
                    AppIcon { anchors.centerIn: parent; name: "notifications"; size: 24; color: screen.theme.appBarText }
                    Rectangle {
                        objectName: "dashboardNarrowBellDot"
                        visible: view.alertCount > 0
                        width: 8; height: 8; radius: 4
                        color: AppTheme.error
                        anchors { right: parent.right; top: parent.top }
                    }
                }
                onClicked: AppServices.push("/notifications")
            }
            ToolButton {
                id: roleMenuButton
                objectName: "dashboardRoleMenu"
                visible: !screen.wide && view.signedIn
                ToolTip.visible: hovered
                ToolTip.text: "Account"
                contentItem: Rectangle {
                    // Sized by its one child: an id inside a deferred item would make it immediate.
                    implicitWidth: children[0].implicitWidth + 16
                    implicitHeight: 30
                    radius: 15
                    color: AppTheme.primarySoftOf(screen.dark)
                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon { name: "person"; size: 16; color: AppTheme.primary }
                        AppLabel {
                            text: view.roleLabel
                            color: AppTheme.primary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        AppIcon { name: "arrow_drop_down"; size: 16; color: AppTheme.primary }
                    }
                }
                onClicked: {
                    if (accountMenu.status === Loader.Null)
                        accountMenu.setSource(Qt.resolvedUrl("AccountMenu.qml"), { view: view });
                    (accountMenu.item as AccountMenu).popup(roleMenuButton, 0, 48);
                }

                // Made the first time it opens.
                Loader {
                    id: accountMenu
                }
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: AppTheme.borderColor(screen.dark)
        }
    }

    Drawer {
        id: drawer
        objectName: "dashboardDrawer"
        width: Math.min(300, screen.width * 0.85)
        height: screen.height
        interactive: !screen.wide
        edge: Qt.LeftEdge
        Overlay.modal: DimLayer {}
        // Its entries are made the first time it shows: most sessions never open it.
        onAboutToShow: {
            if (drawerContent.status === Loader.Null)
                drawerContent.setSource(Qt.resolvedUrl("DashboardDrawerContent.qml"),
                    { screen: screen, view: view, drawer: drawer });
        }

        Loader {
            id: drawerContent
            anchors.fill: parent
        }
    }

    Flickable {
        id: body
        objectName: "dashboardBody"
        anchors.fill: parent
        contentHeight: bodyLoader.implicitHeight + 32
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        // Pulled down past the top and released: the two one-shot figures are computed again.
        property bool _armed: false
        onVerticalOvershootChanged: if (verticalOvershoot < -72) _armed = true
        onDraggingChanged: {
            if (!dragging && _armed)
                view.refresh();
            _armed = false;
        }
        Shortcut {
            sequence: "F5"
            enabled: body.visible
            onActivated: view.refresh()
        }

        // The greeting, figures and panels are made between frames: made at once they would hold
        // the interface thread as the dashboard first opens.
        Loader {
            id: bodyLoader
            objectName: "dashboardBodyLoader"
            x: 16
            y: 16
            width: body.width - 32
            asynchronous: true
            Component.onCompleted: setSource(Qt.resolvedUrl("DashboardBody.qml"),
                { screen: screen, view: view, drawer: drawer })
        }
    }

    // Made the first time a sign-out finds unsynced changes.
    Loader {
        id: unsyncedDialog
    }
}
