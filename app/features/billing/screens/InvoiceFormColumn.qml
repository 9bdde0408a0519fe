import QtQuick.Layouts
import Tovira.Billing

// The create dialog's fields, holding the form the item lines remove themselves from.
ColumnLayout {
    property CreateInvoiceForm form
}
