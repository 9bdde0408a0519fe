import QtQuick
import QtQuick.Controls
import Tovira.Appointments

// The schedule dialog's found patients, holding the form their rows choose in. A few rows high:
// it scrolls on through the matches, reading the next page as it nears the end.
ListView {
    property AppointmentDialogForm dialogForm
    implicitHeight: Math.min(contentHeight, 240)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
}
