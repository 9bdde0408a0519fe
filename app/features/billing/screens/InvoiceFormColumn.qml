import QtQuick.Layouts
import Tovira

// The create dialog's fields, holding the form the item lines remove themselves from.
ColumnLayout {
    property CreateInvoiceForm form
}
