import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Dashboard
import Tovira.App
import Tovira.Theme

// The dashboard's body below its app bar: the greeting, the figures of the day and the panels.
// The screen makes it between frames, after its first one.
ColumnLayout {
    id: part
    required property DashboardScreen screen
    required property DashboardView view
    required property Drawer drawer

    spacing: 16

    // Wide greeting: the line, the search shortcut and the bell with its count.
    RowLayout {
        objectName: "dashboardWideGreeting"
        visible: part.screen.wide
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppLabel {
                objectName: "dashboardGreetingLine"
                Layout.fillWidth: true
                text: part.view.greetingLine
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: 22
                font.bold: true
                color: part.screen.theme.appBarText
            }
            AppLabel {
                text: "Here's what's happening in your clinic today."
                font.pixelSize: 13
                color: AppTheme.textSecondary(part.screen.dark)
            }
        }
        TextField {
            objectName: "dashboardSearchBox"
            onTextChanged: DrawnText.neutralise(this)
            Layout.preferredWidth: 260
            placeholderText: "Search patient…"
            leftPadding: 36
            AppIcon {
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                name: "search"
                size: 20
                color: AppTheme.textSecondary(part.screen.dark)
            }
            onAccepted: AppServices.push("/patients/search")
        }
        ToolButton {
            objectName: "dashboardWideBell"
            ToolTip.visible: hovered
            ToolTip.text: "Notifications"
            contentItem: Item {
                implicitWidth: 26; implicitHeight: 26
                AppIcon { anchors.centerIn: parent; name: "notifications"; size: 24; color: part.screen.theme.appBarText }
                Rectangle {
                    visible: part.view.alertCount > 0
                    width: Math.max(16, children[0].implicitWidth + 6); height: 16; radius: 8
                    color: AppTheme.error
                    anchors { right: parent.right; top: parent.top; rightMargin: -6; topMargin: -4 }
                    AppLabel {
                        objectName: "dashboardWideBellCount"
                        anchors.centerIn: parent
                        text: part.view.alertCount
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
        visible: !part.screen.wide
        Layout.fillWidth: true
        implicitHeight: bannerColumn.implicitHeight + 32
        radius: 16
        border.color: AppTheme.withOpacity(AppTheme.primary, 0.2)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.withOpacity(AppTheme.primary, part.screen.dark ? 0.22 : 0.12) }
            GradientStop { position: 1; color: AppTheme.withOpacity(AppTheme.info, part.screen.dark ? 0.12 : 0.06) }
        }
        ColumnLayout {
            id: bannerColumn
            anchors { left: parent.left; right: healthIcon.left; top: parent.top; margins: 16 }
            spacing: 4
            AppLabel {
                text: "Welcome back,"
                font.pixelSize: 13
                color: AppTheme.textSecondary(part.screen.dark)
            }
            AppLabel {
                objectName: "dashboardFirstName"
                text: part.view.firstNameLine
                font.pixelSize: 20
                font.bold: true
                color: part.screen.theme.appBarText
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Row {
                    spacing: 4
                    AppIcon { name: "calendar_today"; size: 14; color: AppTheme.textSecondary(part.screen.dark) }
                    AppLabel {
                        objectName: "dashboardToday"
                        text: part.view.todayText
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(part.screen.dark)
                    }
                }
                Rectangle {
                    id: syncPill
                    readonly property color tone: part.view.everythingSynced ? AppTheme.success : AppTheme.warning
                    width: pillRow.implicitWidth + 16
                    height: 22
                    radius: 11
                    color: AppTheme.withOpacity(tone, 0.14)
                    Row {
                        id: pillRow
                        anchors.centerIn: parent
                        spacing: 4
                        AppIcon { name: part.view.everythingSynced ? "cloud_done" : "cloud_upload"; size: 14; color: syncPill.tone }
                        AppLabel {
                            objectName: "dashboardSyncPill"
                            text: part.view.syncPillText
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
        visible: part.view.statsLoading
        running: visible
        Layout.alignment: Qt.AlignHCenter
        Material.accent: AppTheme.primary
    }
    AppLabel {
        objectName: "dashboardStatsError"
        visible: part.view.statsError.length > 0
        Layout.fillWidth: true
        text: part.view.statsError
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        color: AppTheme.textSecondary(part.screen.dark)
    }
    GridLayout {
        objectName: "dashboardStatCards"
        visible: part.view.statCards.length > 0
        Layout.fillWidth: true
        columns: part.screen.wide ? Math.max(1, Math.floor((part.width + 12) / 222)) : 3
        rowSpacing: 12
        columnSpacing: 12
        Repeater {
            // The layout rule travels with each card: a delegate reads nothing outside itself.
            model: Array.from(part.view.statCards).map(c => Object.assign({ wide: part.screen.wide }, c))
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
                    AppLabel {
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
                    AppLabel {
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
        visible: part.screen.wide
        Layout.fillWidth: true
        title: "Overview"
    }

    // The charts, lists and calendar come after the figures above, a slice at a time.
    Loader {
        id: panelsLoader
        objectName: "dashboardPanelsLoader"
        Layout.fillWidth: true
        asynchronous: true
        Component.onCompleted: setSource(Qt.resolvedUrl("DashboardPanels.qml"),
            { objectName: "dashboardPanels", wide: part.screen.wide, profile: part.view.profile })
    }
    Binding {
        target: panelsLoader.item
        property: "wide"
        value: part.screen.wide
        when: panelsLoader.item !== null
    }
    Binding {
        target: panelsLoader.item
        property: "profile"
        value: part.view.profile
        when: panelsLoader.item !== null
    }
    Connections {
        target: panelsLoader.item as DashboardPanels
        function onViewAllRequested() { part.drawer.open() }
    }
}
