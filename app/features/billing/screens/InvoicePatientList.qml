import QtQuick
import Tovira.Billing

// The create dialog's found patients, holding the form their rows choose in.
ListView {
    property CreateInvoiceForm form
}
