import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.App
import Tovira.Theme

// The app bar of the patient care and pharmacy pages: a back arrow and the title. Without a
// fallback the arrow shows only when a page lies below; with one it always shows and leads
// there when nothing lies below.
ToolBar {
    id: bar
    property string title
    property string fallback
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool canPop: AppServices.router !== null && AppServices.router.canPop

    Material.background: AppTheme.theme(dark).surface
    Material.elevation: 0

    RowLayout {
        anchors.fill: parent
        spacing: 4
        ToolButton {
            id: back
            objectName: "appBarBack"
            visible: bar.canPop || bar.fallback.length > 0
            contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(bar.dark).appBarText }
            onClicked: bar.canPop ? AppServices.pop() : AppServices.go(bar.fallback)
        }
        AppLabel {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            // Without the arrow the title keeps the page's edge margin.
            Layout.leftMargin: back.visible ? 8 : 16
            text: bar.title
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            color: AppTheme.theme(bar.dark).appBarText
            font: AppTheme.theme(bar.dark).titleLarge
        }
    }
}
