import QtQuick.Layouts
import Tovira.Pharmacy

// The dispense dialog's quantity rows, which reach the dialog's form, typed, through it.
ColumnLayout {
    property DispensePrescriptionForm form
}
