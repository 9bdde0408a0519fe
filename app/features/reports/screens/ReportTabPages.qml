import QtQuick.Layouts
import Tovira.Reports

// The reports page's tab pages, handing the page's view on to the Expenses tab's category list.
StackLayout {
    required property ReportsView reportsView
}
