import QtQuick
import QtQuick.Controls
import Tovira.Dashboard
import Tovira.App

// The narrow dashboard's account menu: who is signed in, the settings and the sign-out.
Menu {
    id: part
    required property DashboardView view
    objectName: "dashboardAccountMenu"
    MenuItem {
        enabled: false
        text: part.view.fullName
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
        enabled: !part.view.signingOut
        text: part.view.signingOut ? "Signing out…" : "Logout"
        onTriggered: part.view.confirmLogout()
    }
}
