import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Billing
import Tovira.Theme

// The billing page's create-invoice dialog: patient search, item lines, diagnosis and notes.
AppDialog {
    id: dialog
    objectName: "createInvoiceDialog"
    required property CreateInvoiceForm form
    readonly property bool dark: Material.theme === Material.Dark

    // The found patients in their outline; its ids stay out of the dialog's deferred content.
    component ResultBox: Rectangle {
        id: box
        property CreateInvoiceForm form
        readonly property bool dark: Material.theme === Material.Dark
        // A few rows high: the list scrolls on through the matches, a page read at a time. At no
        // height while nothing is found, not hidden: a list kept hidden until its rows come may
        // not lay them out at all.
        implicitHeight: results.count > 0 ? Math.min(results.contentHeight, 240) + 2 : 0
        radius: 8
        color: "transparent"
        border.width: results.count > 0 ? 1 : 0
        border.color: AppTheme.borderColor(box.dark)
        InvoicePatientList {
            id: results
            objectName: "invoicePatientResults"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            form: box.form
            model: box.form ? box.form.results : null
            delegate: ItemDelegate {
                id: result
                required property int index
                required property string fullName
                required property string patientNumber
                required property string mobile
                readonly property bool dark: Material.theme === Material.Dark
                objectName: "invoicePatientResult"
                width: ListView.view.width
                padding: 8
                contentItem: Column {
                    AppLabel {
                        width: parent.width
                        text: result.fullName
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 14
                        color: AppTheme.theme(result.dark).textPrimary
                    }
                    AppLabel {
                        text: result.patientNumber + " • " + result.mobile
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(result.dark)
                    }
                }
                onClicked: (ListView.view as InvoicePatientList).form.selectResult(result.index)
            }
        }
    }

    // One item line with its remove button.
    component LineRow: RowLayout {
        id: line
        required property var modelData
        required property int index
        readonly property bool dark: Material.theme === Material.Dark
        objectName: "invoiceLine"
        Layout.fillWidth: true
        // A long name wraps, so that its " × " and quantity stay clear of the amount.
        AppLabel {
            objectName: "invoiceLineLabel"
            Layout.fillWidth: true
            text: line.modelData.label
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            font.pixelSize: 13
            color: AppTheme.theme(line.dark).textPrimary
        }
        AppLabel {
            objectName: "invoiceLineAmount"
            text: line.modelData.amount
            font.pixelSize: 13
            color: AppTheme.theme(line.dark).textPrimary
        }
        ToolButton {
            objectName: "invoiceRemoveLine"
            contentItem: AppIcon { name: "close"; size: 16; color: AppTheme.error }
            onClicked: (line.parent as InvoiceFormColumn).form.removeLine(line.index)
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(520, parent ? parent.width - 32 : 520)
    // A fixed height: growing with its lines would move the fields under the pointer.
    height: parent ? Math.min(760, parent.height - 32) : 600
    modal: true
    title: "Create Invoice"
    // Holds typed data: only its buttons or Escape close it.
    closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    onClosed: form.shown = false
    Connections {
        target: dialog.form
        function onCloseRequested() { dialog.close() }
    }

    contentItem: ScrollView {
        clip: true
        contentWidth: availableWidth
        InvoiceFormColumn {
            width: parent.width
            spacing: 10
            form: dialog.form

            AppTextField {
                objectName: "invoicePatientSearch"
                Layout.fillWidth: true
                label: "Search patient by name/mobile *"
                text: dialog.form.searchText
                onTextChanged: dialog.form.searchText = text
                suffix: BusyIndicator {
                    width: 24
                    height: 24
                    visible: dialog.form.searching
                    running: visible
                }
            }
            ResultBox {
                Layout.fillWidth: true
                form: dialog.form
            }
            AppLabel {
                objectName: "invoiceSelectedPatient"
                visible: dialog.form.selectedName.length > 0
                text: "Selected: " + dialog.form.selectedName
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: AppTheme.theme(dialog.dark).textPrimary
            }
            AppTextField {
                objectName: "invoiceDiagnosis"
                Layout.fillWidth: true
                label: "Diagnosis / Reason (e.g. Fever)"
                text: dialog.form.diagnosis
                onTextChanged: dialog.form.diagnosis = text
            }
            MenuSeparator { Layout.fillWidth: true }
            AppLabel {
                text: "Add Item"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: AppTheme.theme(dialog.dark).textPrimary
            }
            AppTextField {
                objectName: "invoiceItemName"
                Layout.fillWidth: true
                label: "Item / Service name"
                text: dialog.form.itemName
                onTextChanged: dialog.form.itemName = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppTextField {
                    objectName: "invoiceItemQuantity"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Qty"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: dialog.form.quantity
                    onTextChanged: dialog.form.quantity = text
                }
                AppTextField {
                    objectName: "invoiceItemPrice"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    label: "Unit price"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: dialog.form.unitPrice
                    onTextChanged: dialog.form.unitPrice = text
                }
                ToolButton {
                    objectName: "invoiceAddItem"
                    Layout.alignment: Qt.AlignBottom
                    ToolTip.text: "Add item"
                    ToolTip.visible: hovered
                    contentItem: AppIcon { name: "add_circle"; size: 26; color: AppTheme.primary }
                    onClicked: dialog.form.addItem()
                }
            }
            Repeater {
                model: dialog.form.lines
                LineRow {}
            }
            MenuSeparator { Layout.fillWidth: true; visible: dialog.form.lines.length > 0 }
            RowLayout {
                Layout.fillWidth: true
                visible: dialog.form.lines.length > 0
                AppLabel {
                    Layout.fillWidth: true
                    text: "Total"
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.theme(dialog.dark).textPrimary
                }
                AppLabel {
                    objectName: "invoiceLinesTotal"
                    text: dialog.form.totalText
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.theme(dialog.dark).textPrimary
                }
            }
            AppTextArea {
                objectName: "invoiceNotes"
                Layout.fillWidth: true
                label: "Notes (optional)"
                text: dialog.form.notes
                onTextChanged: dialog.form.notes = text
            }
            AppLabel {
                objectName: "invoiceDialogError"
                Layout.fillWidth: true
                visible: dialog.form.errorText.length > 0
                text: dialog.form.errorText
                // A bare `text` here would read the signal's undeclared parameter.
                onTextChanged: if (this.text.length > 0) ScrollReveal.reveal(this)
                color: AppTheme.error
                wrapMode: Text.WordWrap
                font.pixelSize: 13
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "invoiceDialogCancel"
            text: "Cancel"
            flat: true
            enabled: !dialog.form.saving
            onClicked: dialog.close()
        }
        Button {
            objectName: "invoiceDialogSave"
            text: dialog.form.saving ? "" : "Create Invoice"
            flat: true
            enabled: !dialog.form.saving
            onClicked: dialog.form.save()
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: dialog.form.saving
                running: visible
            }
        }
    }
}
