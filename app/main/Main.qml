import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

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

    Component.onCompleted: AppServices.lifecycle.watchWindow(window)

    // The page stack. Until the route table takes it over, the two sign-in pages are the
    // only destinations it knows.
    StackView {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: loginPage
    }

    Component {
        id: loginPage
        LoginScreen {}
    }
    Component {
        id: signupPage
        SignupScreen {}
    }

    Connections {
        target: AppServices
        function onNavigationRequested(path, replace) {
            const page = path === "/signup" ? signupPage : (path === "/login" ? loginPage : null);
            if (page === null)
                return;
            if (replace)
                pageStack.replace(null, page, {}, StackView.Immediate);
            else
                pageStack.push(page);
        }
    }

    DialogLayer {}
    SnackBarHost {}
}
