import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme
import Tovira.App

// The frame of every routed page but sign-in and sign-up: from 900 logical pixels a side bar
// and a status bar; below, the page alone, with a floating bottom navigation on the four
// primary pages. The page is kept across a change of layout.
Item {
    id: scaffold
    objectName: "responsiveScaffold"
    // The matched location, with a patient's id in place of :id.
    property string currentPath
    // The routed page, placed in the frame's page area.
    default property alias page: pageArea.data

    readonly property bool dark: Material.theme === Material.Dark
    readonly property var auth: AppServices.auth
    readonly property bool signedIn: auth ? auth.signedIn : false

    FrameNavigation {
        id: nav
        currentPath: scaffold.currentPath
        role: scaffold.signedIn ? scaffold.auth.profile.role : ""
        width: scaffold.width
        onNavigate: (path) => AppServices.go(path)
    }

    Item {
        id: pageArea
        objectName: "scaffoldPage"
        anchors.fill: parent
        anchors.leftMargin: nav.wide ? sidebar.width : 0
        anchors.bottomMargin: nav.wide ? 34 : (nav.showBottomNav ? 84 : 0)
        clip: true
    }

    Rectangle {
        id: sidebar
        objectName: "sidebar"
        visible: nav.wide
        width: 232
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 34
        color: AppTheme.shellBackground

        // The heading and the analytics card stay at the ends of the bar; the entries between
        // them scroll when the window is too low for them all, and their place is kept across
        // pages.
        ColumnLayout {
            id: sidebarColumn
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 12
                spacing: 10
                AppIcon { name: "local_hospital"; size: 26; color: AppTheme.primary }
                AppLabel {
                    objectName: "sidebarHeading"
                    text: "Vornel Soft"
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                }
            }

            NavTile {
                objectName: "sidebarDashboard"
                Layout.fillWidth: true
                icon: "dashboard"
                label: "Dashboard"
                selected: nav.dashboardSelected
                onTapped: nav.open("/dashboard")
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.shellDivider; Layout.topMargin: 6; Layout.bottomMargin: 6 }

            Flickable {
                id: sidebarFlick
                objectName: "sidebarScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                // Room for two entries at least, however low the window.
                Layout.minimumHeight: 96
                contentHeight: sidebarEntries.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar { policy: sidebarFlick.contentHeight > sidebarFlick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
                // The saved place is applied again as the content grows (entries arrive after the
                // heading), until the list is scrolled; from then on its place is saved.
                property real appliedY: -1
                property bool scrolled: false
                onContentHeightChanged: restore()
                onHeightChanged: restore()
                function restore() {
                    if (scrolled || height <= 0)
                        return;
                    appliedY = Math.max(0, Math.min(nav.sidebarOffset, contentHeight - height));
                    contentY = appliedY;
                }
                onContentYChanged: {
                    if (!scrolled && appliedY >= 0 && Math.abs(contentY - appliedY) > 0.5)
                        scrolled = true;
                    if (scrolled)
                        nav.sidebarOffset = contentY;
                }

                NavEntryColumn {
                    id: sidebarEntries
                    objectName: "sidebarEntries"
                    width: sidebarFlick.width
                    spacing: 4
                    onOpened: (path) => nav.open(path)
                    Repeater {
                        model: nav.sidebarEntries
                        delegate: NavTile {
                            id: entry
                            required property var modelData
                            objectName: "sidebarEntry:" + entry.modelData.path
                            width: parent ? parent.width : 0
                            icon: entry.modelData.icon
                            label: entry.modelData.label
                            selected: entry.modelData.selected
                            onTapped: (entry.parent as NavEntryColumn).opened(entry.modelData.path)
                        }
                    }
                }
            }

            Rectangle {
                objectName: "analyticsCard"
                visible: nav.showAnalyticsCard
                Layout.fillWidth: true
                implicitHeight: cardColumn.implicitHeight + 24
                radius: 14
                color: AppTheme.shellSurface
                ColumnLayout {
                    id: cardColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4
                    AppIcon { name: "insights"; size: 22; color: AppTheme.primary }
                    AppLabel { text: "Clinic Analytics"; color: "white"; font.pixelSize: 14; font.bold: true }
                    AppLabel {
                        Layout.fillWidth: true
                        text: "Track your clinic growth and performance"
                        wrapMode: Text.WordWrap
                        color: AppTheme.shellMutedText
                        font.pixelSize: 12
                    }
                    RowLayout {
                        spacing: 4
                        AppLabel { text: "View Analytics"; color: AppTheme.primary; font.pixelSize: 12; font.bold: true }
                        AppIcon { name: "arrow_forward"; size: 14; color: AppTheme.primary }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: nav.open("/reports")
                }
            }
        }
    }

    // Made only in the wide layout, so that its clock stops when the window narrows.
    Loader {
        objectName: "statusBarLoader"
        active: nav.wide
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 34
        sourceComponent: FrameStatusBar {}
    }

    NavBarLoader {
        objectName: "bottomNavLoader"
        navigation: nav
        active: nav.showBottomNav
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 64
        sourceComponent: Rectangle {
            id: bottomNav
            readonly property bool dark: Material.theme === Material.Dark
            readonly property FrameNavigation nav: bottomNav.parent ? (bottomNav.parent as NavBarLoader).navigation : null
            objectName: "bottomNav"
            radius: 20
            color: AppTheme.cardBackground(bottomNav.dark)
            border.color: AppTheme.borderColor(bottomNav.dark)
            NavDestinationRow {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 6
                onSelected: (path) => bottomNav.nav.selectBottomDestination(path)
                Repeater {
                    model: bottomNav.nav ? bottomNav.nav.bottomDestinations : []
                    delegate: Rectangle {
                        readonly property bool dark: Material.theme === Material.Dark
                        id: destination
                        required property var modelData
                        readonly property color tint: destination.modelData.selected ? AppTheme.primary : AppTheme.shellMutedText
                        objectName: "bottomNav:" + destination.modelData.path
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 14
                        color: destination.modelData.selected ? AppTheme.primarySoftOf(destination.dark) : "transparent"
                        Behavior on color { ColorAnimation { duration: 150 } }
                        ColumnLayout {
                            anchors.centerIn: parent
                            spacing: 2
                            AppIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: destination.modelData.icon
                                size: 22
                                color: destination.tint
                            }
                            AppLabel {
                                Layout.alignment: Qt.AlignHCenter
                                text: destination.modelData.label
                                color: destination.tint
                                font.pixelSize: 11
                                font.bold: destination.modelData.selected
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: (destination.parent as NavDestinationRow).selected(destination.modelData.path)
                        }
                    }
                }
            }
        }
    }
}
