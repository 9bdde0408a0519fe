import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.App
import Tovira.Security
import Tovira.Theme
import Tovira.Update

// The application's window. The page stack sits inside the PIN lock gate, then the update
// banner, so that both stay above every page, sign-in included, and keep their state between
// pages. While the lock is closed the pages are not built; they are built afresh at the
// router's location when it opens.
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
    // The style capitalises button fonts; labels read as written.
    font.capitalization: Font.MixedCase
    color: themeData.pageBackground
    Behavior on color { ColorAnimation { duration: 200 } }

    Component.onCompleted: {
        AppServices.lifecycle.watchWindow(window);
        // The focused field scrolls into view wherever it is: Tab, a click, a form's own focusing.
        ScrollReveal.followFocus(window);
    }

    AppLockGate {
        id: gate
        anchors.fill: parent
        UpdateBannerOverlay {
            anchors.fill: parent
            container: AppServices.container
            Loader {
                objectName: "pages"
                active: !gate.locked
                sourceComponent: RouterPageStack {}
            }
        }
    }

    DialogLayer {}
    SnackBarHost {}
}
