import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The application's window. The page stack sits inside the PIN lock gate, so that the gate
// stays above every page, sign-in included, and keeps its state between pages.
ApplicationWindow {
    id: window
    objectName: "rootWindow"
    width: 1280
    height: 720
    visible: true
    title: "Tovira System"

    readonly property bool dark: AppServices.darkTheme
    readonly property var themeData: AppTheme.theme(dark)

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primary
    Material.accent: AppTheme.primary
    Material.background: themeData.pageBackground
    Material.foreground: themeData.textPrimary
    font.family: AppTheme.fontFamily
    color: themeData.pageBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    Component.onCompleted: AppServices.lifecycle.watchWindow(window)

    AppLockGate {
        anchors.fill: parent
        content: Component {
            RouterPageStack {}
        }
    }

    DialogLayer {}
    SnackBarHost {}
}
