import QtQuick
import Tovira.Reports

// The Expenses tab's category list, made with the page's view it is handed.
Loader {
    required property ReportsView reportsView
}
