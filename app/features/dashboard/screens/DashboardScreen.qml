import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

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
            unsyncedDialog.message = message;
            unsyncedDialog.open();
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
            Label {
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
                Label {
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
            ToolButton {
                objectName: "dashboardLogout"
                visible: screen.wide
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
                        Label {
                            text: view.roleLabel
                            color: AppTheme.primary
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        AppIcon { name: "arrow_drop_down"; size: 16; color: AppTheme.primary }
                    }
                }
                onClicked: accountMenu.popup(roleMenuButton, 0, 48)

                Menu {
                    id: accountMenu
                    objectName: "dashboardAccountMenu"
                    MenuItem {
                        enabled: false
                        text: view.fullName
                        font.bold: true
                    }
                    MenuSeparator {}
                    MenuItem {
                        objectName: "dashboardMenuSettings"
                        text: "Settings"
                        onTriggered: AppServices.push("/settings")
                    }
                    MenuItem {
                        objectName: "dashboardMenuLogout"
                        text: "Logout"
                        onTriggered: view.confirmLogout()
                    }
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

        ColumnLayout {
            anchors.fill: parent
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
                    Label {
                        text: "Vornel Soft"
                        font.pixelSize: 16
                        font.bold: true
                        color: screen.theme.appBarText
                    }
                    Label {
                        objectName: "dashboardDrawerClinic"
                        Layout.fillWidth: true
                        text: view.drawerClinicName
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(screen.dark)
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
                model: [{ path: "/dashboard", icon: "dashboard", label: "Dashboard", accent: AppTheme.primary }, ...Array.from(view.navEntries)]
                function choose(index, path) {
                    drawer.close();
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
                        Label {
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
                Label {
                    text: "Sync & offline status"
                    font.pixelSize: 13
                    color: AppTheme.textSecondary(screen.dark)
                }
            }
        }
    }

    Flickable {
        id: body
        objectName: "dashboardBody"
        anchors.fill: parent
        contentHeight: bodyColumn.implicitHeight + 32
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

        ColumnLayout {
            id: bodyColumn
            x: 16
            y: 16
            width: body.width - 32
            spacing: 16

            // Wide greeting: the line, the search shortcut and the bell with its count.
            RowLayout {
                objectName: "dashboardWideGreeting"
                visible: screen.wide
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        objectName: "dashboardGreetingLine"
                        Layout.fillWidth: true
                        text: view.greetingLine
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: 22
                        font.bold: true
                        color: screen.theme.appBarText
                    }
                    Label {
                        text: "Here's what's happening in your clinic today."
                        font.pixelSize: 13
                        color: AppTheme.textSecondary(screen.dark)
                    }
                }
                TextField {
                    objectName: "dashboardSearchBox"
                    Layout.preferredWidth: 260
                    placeholderText: "Search patient…"
                    leftPadding: 36
                    AppIcon {
                        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        name: "search"
                        size: 20
                        color: AppTheme.textSecondary(screen.dark)
                    }
                    onAccepted: AppServices.push("/patients/search")
                }
                ToolButton {
                    objectName: "dashboardWideBell"
                    ToolTip.visible: hovered
                    ToolTip.text: "Notifications"
                    contentItem: Item {
                        implicitWidth: 26; implicitHeight: 26
                        AppIcon { anchors.centerIn: parent; name: "notifications"; size: 24; color: screen.theme.appBarText }
                        Rectangle {
                            visible: view.alertCount > 0
                            width: Math.max(16, children[0].implicitWidth + 6); height: 16; radius: 8
                            color: AppTheme.error
                            anchors { right: parent.right; top: parent.top; rightMargin: -6; topMargin: -4 }
                            Label {
                                objectName: "dashboardWideBellCount"
                                anchors.centerIn: parent
                                text: view.alertCount
                                color: "white"
                                font.pixelSize: 10
                                font.bold: true
                            }
                        }
                    }
                    onClicked: AppServices.push("/notifications")
                }
            }

            // Narrow banner: welcome, first name, today's date and the sync pill.
            Rectangle {
                objectName: "dashboardWelcomeBanner"
                visible: !screen.wide
                Layout.fillWidth: true
                implicitHeight: bannerColumn.implicitHeight + 32
                radius: 16
                border.color: AppTheme.withOpacity(AppTheme.primary, 0.2)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.withOpacity(AppTheme.primary, screen.dark ? 0.22 : 0.12) }
                    GradientStop { position: 1; color: AppTheme.withOpacity(AppTheme.info, screen.dark ? 0.12 : 0.06) }
                }
                ColumnLayout {
                    id: bannerColumn
                    anchors { left: parent.left; right: healthIcon.left; top: parent.top; margins: 16 }
                    spacing: 4
                    Label {
                        text: "Welcome back,"
                        font.pixelSize: 13
                        color: AppTheme.textSecondary(screen.dark)
                    }
                    Label {
                        objectName: "dashboardFirstName"
                        text: view.firstNameLine
                        font.pixelSize: 20
                        font.bold: true
                        color: screen.theme.appBarText
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Row {
                            spacing: 4
                            AppIcon { name: "calendar_today"; size: 14; color: AppTheme.textSecondary(screen.dark) }
                            Label {
                                objectName: "dashboardToday"
                                text: view.todayText
                                font.pixelSize: 12
                                color: AppTheme.textSecondary(screen.dark)
                            }
                        }
                        Rectangle {
                            id: syncPill
                            readonly property color tone: view.everythingSynced ? AppTheme.success : AppTheme.warning
                            width: pillRow.implicitWidth + 16
                            height: 22
                            radius: 11
                            color: AppTheme.withOpacity(tone, 0.14)
                            Row {
                                id: pillRow
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon { name: view.everythingSynced ? "cloud_done" : "cloud_upload"; size: 14; color: syncPill.tone }
                                Label {
                                    objectName: "dashboardSyncPill"
                                    text: view.syncPillText
                                    font.pixelSize: 11
                                    font.weight: Font.DemiBold
                                    color: syncPill.tone
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    id: healthIcon
                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                    width: 48; height: 48; radius: 24
                    color: AppTheme.withOpacity(AppTheme.primary, 0.16)
                    AppIcon { anchors.centerIn: parent; name: "health_and_safety"; size: 26; color: AppTheme.primary }
                }
            }

            // The stat cards, or the stats' progress or failure in their place.
            BusyIndicator {
                objectName: "dashboardStatsLoading"
                visible: view.statsLoading
                running: visible
                Layout.alignment: Qt.AlignHCenter
                Material.accent: AppTheme.primary
            }
            Label {
                objectName: "dashboardStatsError"
                visible: view.statsError.length > 0
                Layout.fillWidth: true
                text: view.statsError
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                color: AppTheme.textSecondary(screen.dark)
            }
            GridLayout {
                objectName: "dashboardStatCards"
                visible: view.statCards.length > 0
                Layout.fillWidth: true
                columns: screen.wide ? Math.max(1, Math.floor((bodyColumn.width + 12) / 222)) : 3
                rowSpacing: 12
                columnSpacing: 12
                Repeater {
                    // The layout rule travels with each card: a delegate reads nothing outside itself.
                    model: Array.from(view.statCards).map(c => Object.assign({ wide: screen.wide }, c))
                    delegate: Rectangle {
                        readonly property bool dark: Material.theme === Material.Dark
                        id: statCard
                        required property var modelData
                        objectName: "statCard_" + statCard.modelData.label
                        Layout.preferredWidth: statCard.modelData.wide ? 210 : -1
                        Layout.fillWidth: !statCard.modelData.wide
                        Layout.preferredHeight: 92
                        radius: 14
                        border.color: AppTheme.withOpacity(statCard.modelData.accent, 0.2)
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Qt.tint(AppTheme.cardBackground(statCard.dark), AppTheme.withOpacity(statCard.modelData.accent, statCard.dark ? 0.22 : 0.12)) }
                            GradientStop { position: 1; color: Qt.tint(AppTheme.cardBackground(statCard.dark), AppTheme.withOpacity(statCard.modelData.accent, statCard.dark ? 0.10 : 0.04)) }
                        }
                        ColumnLayout {
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 2
                            Rectangle {
                                width: 24; height: 24; radius: 7
                                color: statCard.modelData.accent
                                AppIcon { anchors.centerIn: parent; name: statCard.modelData.icon; size: 15; color: "white" }
                            }
                            Label {
                                objectName: "statValue"
                                Layout.fillWidth: true
                                text: statCard.modelData.value
                                maximumLineCount: 1
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 10
                                font.pixelSize: 20
                                font.bold: true
                                color: AppTheme.theme(statCard.dark).appBarText
                            }
                            Label {
                                Layout.fillWidth: true
                                text: statCard.modelData.label
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 11
                                color: AppTheme.textSecondary(statCard.dark)
                            }
                        }
                    }
                }
            }

            SectionHeader {
                visible: screen.wide
                Layout.fillWidth: true
                title: "Overview"
            }

            DashboardPanels {
                objectName: "dashboardPanels"
                Layout.fillWidth: true
                wide: screen.wide
                profile: view.profile
                onViewAllRequested: drawer.open()
            }
        }
    }

    AppDialog {
        id: unsyncedDialog
        objectName: "unsyncedChangesDialog"
        property string message
        property string answer: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, screen.width - 48)
        modal: true
        title: "Unsynced changes"
        onOpened: answer = ""
        // Dismissing answers nothing, as "Cancel" does.
        onClosed: view.answerLogout(answer)

        Label {
            width: parent.width
            text: unsyncedDialog.message
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "unsyncedCancel"
                text: "Cancel"
                onClicked: { unsyncedDialog.answer = "cancel"; unsyncedDialog.close(); }
            }
            TextButton {
                objectName: "unsyncedDiscard"
                text: "Logout & discard"
                tint: AppTheme.error
                onClicked: { unsyncedDialog.answer = "discard"; unsyncedDialog.close(); }
            }
            AppButton {
                objectName: "unsyncedSync"
                text: "Sync now"
                onClicked: { unsyncedDialog.answer = "sync"; unsyncedDialog.close(); }
            }
        }
    }
}
