import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The billing page's create-invoice dialog: patient search, item lines, diagnosis and notes.
Dialog {
    id: dialog
    objectName: "createInvoiceDialog"
    required property CreateInvoiceForm form
    readonly property bool dark: Material.theme === Material.Dark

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
        ColumnLayout {
            width: parent.width
            spacing: 10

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
            Rectangle {
                Layout.fillWidth: true
                visible: results.count > 0
                implicitHeight: results.contentHeight + 2
                radius: 8
                color: "transparent"
                border.color: AppTheme.borderColor(dialog.dark)
                ListView {
                    id: results
                    objectName: "invoicePatientResults"
                    anchors.fill: parent
                    anchors.margins: 1
                    interactive: false
                    model: dialog.form.results
                    delegate: ItemDelegate {
                        required property int index
                        required property string fullName
                        required property string patientNumber
                        required property string mobile
                        objectName: "invoicePatientResult"
                        width: ListView.view.width
                        padding: 8
                        contentItem: Column {
                            Text {
                                text: fullName
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                color: AppTheme.theme(dialog.dark).textPrimary
                            }
                            Text {
                                text: patientNumber + " • " + mobile
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                                color: AppTheme.textSecondary(dialog.dark)
                            }
                        }
                        onClicked: dialog.form.selectResult(index)
                    }
                }
            }
            Text {
                objectName: "invoiceSelectedPatient"
                visible: dialog.form.selectedName.length > 0
                text: "Selected: " + dialog.form.selectedName
                font.family: AppTheme.fontFamily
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
            Text {
                text: "Add Item"
                font.family: AppTheme.fontFamily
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
                RowLayout {
                    required property var modelData
                    required property int index
                    objectName: "invoiceLine"
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.theme(dialog.dark).textPrimary
                    }
                    Text {
                        text: modelData.amount
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 13
                        color: AppTheme.theme(dialog.dark).textPrimary
                    }
                    ToolButton {
                        objectName: "invoiceRemoveLine"
                        contentItem: AppIcon { name: "close"; size: 16; color: "#EF4444" }
                        onClicked: dialog.form.removeLine(index)
                    }
                }
            }
            MenuSeparator { Layout.fillWidth: true; visible: dialog.form.lines.length > 0 }
            RowLayout {
                Layout.fillWidth: true
                visible: dialog.form.lines.length > 0
                Text {
                    Layout.fillWidth: true
                    text: "Total"
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.theme(dialog.dark).textPrimary
                }
                Text {
                    objectName: "invoiceLinesTotal"
                    text: dialog.form.totalText
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: AppTheme.theme(dialog.dark).textPrimary
                }
            }
            Label { text: "Notes (optional)"; font.family: AppTheme.fontFamily; font.pixelSize: 13 }
            TextArea {
                objectName: "invoiceNotes"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                wrapMode: TextEdit.Wrap
                text: dialog.form.notes
                onTextChanged: dialog.form.notes = text
            }
            Text {
                objectName: "invoiceDialogError"
                Layout.fillWidth: true
                visible: dialog.form.errorText.length > 0
                text: dialog.form.errorText
                color: "#EF4444"
                wrapMode: Text.WordWrap
                font.family: AppTheme.fontFamily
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
