import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.App
import Tovira.Theme

// Stands in for a routed screen that is not built yet: its title, and a way back.
Page {
    id: page
    objectName: "placeholderPage"
    title: ""
    readonly property bool dark: Material.theme === Material.Dark

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "placeholderBack"
                visible: AppServices.router ? AppServices.router.canPop : false
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                onClicked: AppServices.pop()
            }
            AppLabel {
                objectName: "placeholderTitle"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: page.title
                font: AppTheme.theme(page.dark).titleLarge
                color: AppTheme.theme(page.dark).appBarText
            }
        }
    }
    AppLabel {
        anchors.centerIn: parent
        text: page.title
        font.pixelSize: 20
        color: AppTheme.textSecondary(page.dark)
    }
}
