import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Reports
import Tovira.Theme

// The Expenses tab's list under its total: the amount of each category, or a note when the
// range has no expenses.
Item {
    id: root
    // Null while the list is being placed on its page.
    property ReportsView view: null
    readonly property var categories: root.view ? root.view.categories : []
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: root.categories.length === 0 ? empty.implicitHeight + 16 : categoryCard.implicitHeight

    AppLabel {
        id: empty
        objectName: "reportsNoExpenses"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.categories.length === 0
        text: "No expenses in this range."
        color: AppTheme.textSecondary(root.dark)
        font.pixelSize: 14
    }
    Rectangle {
        id: categoryCard
        objectName: "reportsByCategory"
        width: parent.width
        visible: root.categories.length > 0
        implicitHeight: categoryColumn.implicitHeight + 32
        radius: 16
        color: AppTheme.cardBackground(root.dark)
        border.color: AppTheme.borderColor(root.dark)
        ColumnLayout {
            id: categoryColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            AppLabel {
                text: "By Category"
                color: AppTheme.theme(root.dark).textPrimary
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Repeater {
                model: root.categories
                delegate: RowLayout {
                    id: categoryRow
                    readonly property bool dark: Material.theme === Material.Dark
                    required property var modelData
                    objectName: "reportsCategoryRow"
                    Layout.fillWidth: true
                    AppLabel {
                        Layout.fillWidth: true
                        text: categoryRow.modelData.category
                        elide: Text.ElideRight
                        color: AppTheme.theme(categoryRow.dark).textPrimary
                        font.pixelSize: 14
                    }
                    AppLabel {
                        text: categoryRow.modelData.amount
                        color: AppTheme.theme(categoryRow.dark).textPrimary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
