import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Pharmacy
import Tovira.App
import Tovira.Theme

// "Dispense & Deduct Stock" for one saved prescription: a quantity per catalogue line, all
// dispensed in one step. `finished(true)` follows a dispensing, `finished(false)` a cancel.
AppDialog {
    id: dialog
    objectName: "dispensePrescriptionDialog"
    property var prescription
    readonly property bool dark: Material.theme === Material.Dark

    signal finished(bool dispensed)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 380
    modal: true
    closePolicy: Popup.NoAutoClose
    title: "Dispense & Deduct Stock"

    DispensePrescriptionForm {
        id: form
        objectName: "dispensePrescriptionForm"
        container: AppServices.container
        prescription: dialog.prescription
        onDone: { dialog.close(); dialog.finished(true) }
    }

    // One catalogue line: its medicine, its stock state and the quantity to dispense.
    component QuantityRow: RowLayout {
        id: quantityRow
        required property var modelData
        required property int index
        readonly property bool dark: Material.theme === Material.Dark
        readonly property DispensePrescriptionForm form: parent ? (parent as DispenseQuantityColumn).form : null
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                objectName: "dispenseRowTitle" + quantityRow.index
                Layout.fillWidth: true
                text: quantityRow.modelData.title
                elide: Text.ElideRight
                color: AppTheme.theme(quantityRow.dark).textPrimary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            AppLabel {
                objectName: "dispenseRowStatus" + quantityRow.index
                Layout.fillWidth: true
                text: quantityRow.modelData.status
                color: quantityRow.modelData.warning ? AppTheme.caution : "grey"
                font.pixelSize: 12
            }
        }
        TextField {
            objectName: "dispenseRowQty" + quantityRow.index
            Layout.preferredWidth: 72
            placeholderText: "Qty"
            horizontalAlignment: TextInput.AlignHCenter
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            text: quantityRow.modelData.quantity
            onTextEdited: quantityRow.form.setQuantity(quantityRow.modelData.lineId, text)
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        AppLabel {
            objectName: "dispenseIntro"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: form.intro
            color: AppTheme.theme(dialog.dark).textPrimary
            font.pixelSize: 14
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            visible: form.rows.length > 0
            clip: true
            DispenseQuantityColumn {
                width: parent.width
                form: form
                spacing: 10
                Repeater {
                    model: form.rows
                    QuantityRow {}
                }
            }
        }
        AppLabel {
            objectName: "dispenseFreeText"
            Layout.fillWidth: true
            visible: form.freeTextCount > 0
            wrapMode: Text.WordWrap
            text: form.freeTextNote
            color: "grey"
            font.pixelSize: 12
        }
        AppLabel {
            objectName: "dispenseError"
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            wrapMode: Text.WordWrap
            text: form.errorText
            color: AppTheme.error
            font.pixelSize: 13
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "dispenseCancel"
            text: "Cancel"
            flat: true
            enabled: !form.busy
            onClicked: { dialog.close(); dialog.finished(false) }
        }
        Button {
            objectName: "dispenseAll"
            visible: form.rows.length > 0
            enabled: !form.busy
            flat: true
            text: form.busy ? "" : "Dispense All"
            BusyIndicator {
                anchors.centerIn: parent
                visible: form.busy
                running: visible
                width: 20
                height: 20
            }
            onClicked: form.dispense()
        }
    }
}
