import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Notifications
import Tovira.App
import Tovira.Theme

// The page of "/notifications": what needs attention today, in the coming week, and alerts.
Page {
    id: page
    objectName: "notificationsScreen"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var theme: AppTheme.theme(dark)

    NotificationsView {
        id: view
        objectName: "notificationsView"
        container: AppServices.container
    }

    background: Rectangle { color: page.theme.pageBackground }
    header: ToolBar {
        Material.background: page.theme.surface
        Material.elevation: 0
        implicitHeight: headerColumn.implicitHeight
        ColumnLayout {
            id: headerColumn
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                ToolButton {
                    objectName: "notificationsBack"
                    contentItem: AppIcon { name: "arrow_back"; size: 22; color: page.theme.appBarText }
                    onClicked: view.back()
                }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: "Notifications"
                    font: page.theme.titleLarge
                    color: page.theme.appBarText
                }
            }
            TabBar {
                id: tabs
                objectName: "notificationsTabs"
                Layout.fillWidth: true
                Material.accent: AppTheme.primary
                TabButton { objectName: "tabToday"; text: "Today (" + view.today.count + ")"; font.capitalization: Font.MixedCase }
                TabButton { objectName: "tabUpcoming"; text: "Upcoming (" + view.upcoming.count + ")"; font.capitalization: Font.MixedCase }
                TabButton { objectName: "tabAlerts"; text: "Alerts (" + view.alerts.count + ")"; font.capitalization: Font.MixedCase }
            }
        }
    }

    component FeedList: Item {
        id: feed
        required property FeedListModel items
        property string emptyMessage
        EmptyState {
            anchors.centerIn: parent
            visible: feed.items.count === 0
            message: feed.emptyMessage
        }
        ListView {
            anchors.fill: parent
            anchors.margins: 16
            visible: feed.items.count > 0
            clip: true
            spacing: 8
            model: feed.items
            delegate: Rectangle {
                id: card
                required property string icon
                required property string title
                required property string subtitle
                required property string status
                required property color iconColor
                // The page's theme, inherited: a delegate sees no ids outside itself.
                readonly property bool dark: Material.theme === Material.Dark
                readonly property var theme: AppTheme.theme(dark)
                width: ListView.view.width
                implicitHeight: row.implicitHeight + 24
                radius: 16
                color: card.theme.surface
                border.color: AppTheme.borderColor(card.dark)
                RowLayout {
                    id: row
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                    spacing: 12
                    AppIcon { name: card.icon; size: 22; color: card.iconColor }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel {
                            objectName: "feedTitle"
                            Layout.fillWidth: true
                            text: card.title
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: card.theme.appBarText
                        }
                        AppLabel {
                            Layout.fillWidth: true
                            text: card.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: AppTheme.textSecondary(card.dark)
                        }
                    }
                    StatusChip {
                        visible: card.status.length > 0
                        status: card.status
                    }
                }
            }
        }
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: tabs.currentIndex
        FeedList { objectName: "feedToday"; items: view.today; emptyMessage: "Nothing scheduled for today." }
        FeedList { objectName: "feedUpcoming"; items: view.upcoming; emptyMessage: "Nothing coming up this week." }
        FeedList { objectName: "feedAlerts"; items: view.alerts; emptyMessage: "No alerts right now." }
    }
}
