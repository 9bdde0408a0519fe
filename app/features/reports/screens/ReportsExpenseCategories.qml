import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira

// The Expenses tab's list under its total: the amount of each category, or a note when the
// range has no expenses.
Item {
    id: root
    required property var view
    readonly property bool dark: Material.theme === Material.Dark
    implicitHeight: root.view.categories.length === 0 ? empty.implicitHeight + 16 : categoryCard.implicitHeight

    Text {
        id: empty
        objectName: "reportsNoExpenses"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.view.categories.length === 0
        text: "No expenses in this range."
        color: AppTheme.textSecondary(root.dark)
        font.family: AppTheme.fontFamily
        font.pixelSize: 14
    }
    Rectangle {
        id: categoryCard
        objectName: "reportsByCategory"
        width: parent.width
        visible: root.view.categories.length > 0
        implicitHeight: categoryColumn.implicitHeight + 32
        radius: 16
        color: AppTheme.cardBackground(root.dark)
        border.color: AppTheme.borderColor(root.dark)
        ColumnLayout {
            id: categoryColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10
            Text {
                text: "By Category"
                color: AppTheme.theme(root.dark).textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
            }
            Repeater {
                model: root.view.categories
                delegate: RowLayout {
                    id: categoryRow
                    readonly property bool dark: Material.theme === Material.Dark
                    required property var modelData
                    objectName: "reportsCategoryRow"
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: categoryRow.modelData.category
                        elide: Text.ElideRight
                        color: AppTheme.theme(categoryRow.dark).textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                    }
                    Text {
                        text: categoryRow.modelData.amount
                        color: AppTheme.theme(categoryRow.dark).textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
    }
}
