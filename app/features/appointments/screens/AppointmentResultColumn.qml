import QtQuick
import Tovira

// The schedule dialog's found patients, holding the form their rows choose in.
Column {
    property AppointmentDialogForm dialogForm
}
