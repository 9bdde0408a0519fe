import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Expenses
import Tovira.App
import Tovira.Theme

// The page of "/expenses": this month's and the overall spending, every expense, add and edit.
Page {
    id: page
    objectName: "expensesScreen"
    readonly property bool dark: Material.theme === Material.Dark

    ExpensesView {
        id: view
        container: AppServices.container
        onDialogRequested: expenseDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "expensesBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                onClicked: view.back()
            }
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "Expenses"
                font: AppTheme.theme(page.dark).titleLarge
                color: AppTheme.theme(page.dark).appBarText
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: view.loading
        running: visible
        Material.accent: AppTheme.primary
    }
    AppLabel {
        objectName: "expensesFailure"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.failureText.length > 0
        text: view.failureText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: AppTheme.textSecondary(page.dark)
        font.pixelSize: 14
    }

    ExpenseList {
        id: list
        objectName: "expensesList"
        pageView: view
        anchors.fill: parent
        anchors.margins: 16
        visible: !view.loading && view.failureText.length === 0
        model: view.expenses
        spacing: 8
        onRefreshRequested: view.refresh()

        header: ColumnLayout {
            id: top
            readonly property ExpenseList list: ListView.view as ExpenseList
            readonly property ExpensesView view: top.list ? top.list.pageView : null
            width: ListView.view.width
            spacing: 16
            Flow {
                Layout.fillWidth: true
                spacing: 12
                StatCard { objectName: "expensesThisMonth"; iconName: "calendar_month"; label: "This Month"; value: top.view ? top.view.thisMonthText : "" }
                StatCard { objectName: "expensesAllTime"; iconName: "account_balance_wallet"; label: "All Time"; value: top.view ? top.view.allTimeText : "" }
                StatCard { objectName: "expensesEntries"; iconName: "receipt_long"; label: "Total Entries"; value: top.view ? top.view.entriesText : "" }
            }
            AppButton {
                objectName: "addExpenseButton"
                Layout.fillWidth: true
                text: "Add Expense"
                iconName: "add"
                onClicked: top.view.openAdd()
            }
            SectionHeader { Layout.fillWidth: true; title: "All Expenses" }
            EmptyState {
                objectName: "expensesEmpty"
                Layout.fillWidth: true
                visible: top.list ? top.list.count === 0 : false
                message: "No expenses recorded yet."
                actionLabel: "Add Expense"
                action: function() { top.view.openAdd() }
            }
            Item { height: 4 }
        }

        delegate: Rectangle {
            id: card
            required property int index
            required property string category
            required property string subtitle
            required property string amountText
            readonly property bool dark: Material.theme === Material.Dark
            readonly property ExpensesView view: ListView.view ? (ListView.view as ExpenseList).pageView : null
            objectName: "expenseCard"
            width: ListView.view.width
            height: Math.max(64, cardRow.implicitHeight + 20)
            radius: 12
            color: AppTheme.cardBackground(card.dark)
            border.color: AppTheme.borderColor(card.dark)
            RowLayout {
                id: cardRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 8
                spacing: 12
                AppIcon { name: "receipt_long"; size: 24; color: AppTheme.primary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppLabel {
                        Layout.fillWidth: true
                        text: card.category
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: AppTheme.theme(card.dark).textPrimary
                    }
                    AppLabel {
                        objectName: "expenseSubtitle"
                        Layout.fillWidth: true
                        text: card.subtitle
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(card.dark)
                    }
                }
                AppLabel {
                    objectName: "expenseAmount"
                    text: card.amountText
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.theme(card.dark).textPrimary
                }
                ToolButton {
                    objectName: "expenseEdit"
                    ToolTip.text: "Edit"
                    ToolTip.visible: hovered
                    contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.textSecondary(card.dark) }
                    onClicked: card.view.openEdit(card.index)
                }
            }
        }
    }

    AppDialog {
        id: expenseDialog
        objectName: "expenseDialog"
        readonly property var form: view.dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 32 : 480)
        height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
        modal: true
        title: form.title
        // Holds typed data: only its buttons or Escape close it.
        closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
        onClosed: form.shown = false
        Connections {
            target: expenseDialog.form
            function onCloseRequested() { expenseDialog.close() }
        }

        contentItem: ScrollView {
            clip: true
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 10
                FieldLabel { text: "Category" }
                AppComboBox {
                    objectName: "expenseCategory"
                    Layout.fillWidth: true
                    model: expenseDialog.form.categories
                    currentIndex: expenseDialog.form.categories.indexOf(expenseDialog.form.category)
                    onActivated: (index) => expenseDialog.form.category = expenseDialog.form.categories[index]
                }
                AppTextField {
                    objectName: "expenseAmountField"
                    Layout.fillWidth: true
                    label: "Amount *"
                    prefixText: "Rs."
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: expenseDialog.form.amount
                    errorText: expenseDialog.form.amountError
                    onTextChanged: expenseDialog.form.amount = text
                }
                AppPickerField {
                    objectName: "expenseDate"
                    Layout.fillWidth: true
                    label: "Date"
                    text: expenseDialog.form.dateText
                    onClicked: expenseDialog.form.pickDate()
                }
                AppTextField {
                    objectName: "expensePaymentMethod"
                    Layout.fillWidth: true
                    label: "Payment method (cash/bank/…)"
                    text: expenseDialog.form.paymentMethod
                    onTextChanged: expenseDialog.form.paymentMethod = text
                }
                AppTextArea {
                    objectName: "expenseDescription"
                    Layout.fillWidth: true
                    label: "Description"
                    text: expenseDialog.form.description
                    onTextChanged: expenseDialog.form.description = text
                }
                AppLabel {
                    objectName: "expenseDialogError"
                    Layout.fillWidth: true
                    visible: expenseDialog.form.errorText.length > 0
                    text: expenseDialog.form.errorText
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "expenseDialogCancel"
                text: "Cancel"
                flat: true
                enabled: !expenseDialog.form.saving
                onClicked: expenseDialog.close()
            }
            Button {
                objectName: "expenseDialogSave"
                text: expenseDialog.form.saving ? "" : "Save"
                flat: true
                enabled: !expenseDialog.form.saving
                onClicked: expenseDialog.form.save()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: expenseDialog.form.saving
                    running: visible
                }
            }
        }
    }
}
