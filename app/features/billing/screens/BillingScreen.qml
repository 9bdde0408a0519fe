import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Billing
import Tovira.App
import Tovira.Theme

// The page of "/billing": totals by status, the invoices with status changes and printing,
// and the create-invoice dialog.
Page {
    id: page
    objectName: "billingScreen"
    readonly property bool dark: Material.theme === Material.Dark

    BillingView {
        id: view
        container: AppServices.container
        onDialogRequested: createDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "billingBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                onClicked: view.back()
            }
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "Billing & Invoices"
                font: AppTheme.theme(page.dark).titleLarge
                color: AppTheme.theme(page.dark).appBarText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        AppButton {
            objectName: "createInvoiceButton"
            text: "Create Invoice"
            iconName: "receipt_long"
            onClicked: view.openCreate()
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: view.statsLoading
            running: visible
            Material.accent: AppTheme.primary
        }
        AppLabel {
            objectName: "billingStatsFailure"
            Layout.fillWidth: true
            visible: view.statsFailureText.length > 0
            text: view.statsFailureText
            wrapMode: Text.WordWrap
            color: AppTheme.textSecondary(page.dark)
            font.pixelSize: 14
        }
        Flow {
            Layout.fillWidth: true
            visible: !view.statsLoading && view.statsFailureText.length === 0
            spacing: 12
            Repeater {
                model: [
                    { label: "Paid", value: view.paidText, tone: AppTheme.success, name: "billingPaid" },
                    { label: "Pending", value: view.pendingText, tone: AppTheme.warning, name: "billingPending" },
                    { label: "Refunds", value: view.refundsText, tone: AppTheme.error, name: "billingRefunds" }
                ]
                delegate: Rectangle {
                    id: stat
                    required property var modelData
                    readonly property bool dark: Material.theme === Material.Dark
                    objectName: stat.modelData.name
                    readonly property string value: stat.modelData.value
                    width: 200
                    height: 96
                    radius: 12
                    color: AppTheme.cardBackground(stat.dark)
                    border.color: AppTheme.borderColor(stat.dark)
                    Column {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 4
                        AppIcon { name: "payments"; size: 22; color: stat.modelData.tone }
                        AppLabel {
                            text: stat.value
                            font.pixelSize: 20
                            font.weight: Font.Bold
                            color: AppTheme.theme(stat.dark).textPrimary
                        }
                        AppLabel {
                            text: stat.modelData.label
                            font.pixelSize: 12
                            color: AppTheme.textSecondary(stat.dark)
                        }
                    }
                }
            }
        }

        SectionHeader { Layout.fillWidth: true; title: "Recent Invoices" }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                visible: view.loading
                running: visible
                Material.accent: AppTheme.primary
            }
            AppLabel {
                objectName: "billingListFailure"
                anchors.centerIn: parent
                width: parent.width
                visible: view.failureText.length > 0
                text: view.failureText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary(page.dark)
                font.pixelSize: 14
            }
            EmptyState {
                objectName: "billingEmpty"
                anchors.fill: parent
                visible: !view.loading && view.failureText.length === 0 && list.count === 0
                message: "No invoices yet."
            }
            InvoiceList {
                id: list
                objectName: "invoiceList"
                pageView: view
                anchors.fill: parent
                visible: !view.loading && view.failureText.length === 0
                model: view.invoices
                spacing: 8
                onRefreshRequested: view.refresh()

                delegate: Rectangle {
                    id: card
                    required property int index
                    required property string title
                    required property string totalText
                    required property string status
                    required property var statusEntries
                    readonly property bool dark: Material.theme === Material.Dark
                    readonly property BillingView view: ListView.view ? (ListView.view as InvoiceList).pageView : null
                    objectName: "invoiceCard"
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
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: AppTheme.primarySoftOf(card.dark)
                            AppIcon { anchors.centerIn: parent; name: "receipt_long"; size: 20; color: AppTheme.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppLabel {
                                objectName: "invoiceTitle"
                                Layout.fillWidth: true
                                text: card.title
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: AppTheme.theme(card.dark).textPrimary
                            }
                            AppLabel {
                                objectName: "invoiceTotal"
                                Layout.fillWidth: true
                                text: card.totalText
                                font.pixelSize: 12
                                color: AppTheme.textSecondary(card.dark)
                            }
                        }
                        Flow {
                            Layout.preferredWidth: Math.min(implicitWidth, card.width / 2)
                            spacing: 6
                            StatusChip { objectName: "invoiceStatus"; status: card.status }
                            ToolButton {
                                objectName: "invoicePrint"
                                ToolTip.text: "Print"
                                ToolTip.visible: hovered
                                contentItem: AppIcon { name: "print"; size: 20; color: AppTheme.textSecondary(card.dark) }
                                onClicked: card.view.printInvoice(card.index)
                            }
                            ToolButton {
                                id: statusButton
                                objectName: "invoiceStatusMenu"
                                visible: card.statusEntries.length > 0
                                ToolTip.text: "Update status"
                                ToolTip.visible: hovered
                                contentItem: AppIcon { name: "more_vert"; size: 20; color: AppTheme.textSecondary(card.dark) }
                                onClicked: statusMenu.open()
                                InvoiceStatusMenu {
                                    id: statusMenu
                                    y: statusButton.height
                                    onPicked: (status) => card.view.changeStatus(card.index, status)
                                    Repeater {
                                        model: card.statusEntries
                                        MenuItem {
                                            id: entry
                                            required property var modelData
                                            objectName: "invoiceStatusEntry_" + entry.modelData.status
                                            text: entry.modelData.label
                                            onTriggered: (entry.menu as InvoiceStatusMenu).picked(entry.modelData.status)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    CreateInvoiceDialog {
        id: createDialog
        form: view.dialog
    }
}
