import QtQuick
import QtQuick.Controls
import Tovira.Patients

// The cards of a patient page as a list that makes only the cards on screen, centred at most
// 700 pixels wide. Its cards reach the profile and ask for dispensing through it, their view,
// so that they need no id from outside their delegate.
ListView {
    id: list
    // The page's view: the profile's on the profile page, the history's on the history page.
    property PatientProfileView profile
    property PatientHistoryView history
    readonly property real cardWidth: Math.min(700, width - 32)
    readonly property real cardX: (width - cardWidth) / 2

    signal dispenseRequested(var prescription)
    signal addReportRequested()

    clip: true
    ScrollBar.vertical: ScrollBar {}
    footer: Item { height: 16 }
}
