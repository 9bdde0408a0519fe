import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// "Dispense & Deduct Stock" for one saved prescription: a quantity per catalogue line, all
// dispensed in one step. `finished(true)` follows a dispensing, `finished(false)` a cancel.
Dialog {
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

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "dispenseIntro"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: form.rows.length > 0
                  ? "Check the quantities, then dispense. Each medicine's stock is reduced by the amount below."
                  : "None of this prescription's lines are linked to a catalog medicine, so stock can't be deducted automatically. Use the Pharmacy → Dispense screen instead."
            color: AppTheme.theme(dialog.dark).textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(rowsColumn.implicitHeight, 320)
            visible: form.rows.length > 0
            clip: true
            ColumnLayout {
                id: rowsColumn
                width: parent.width
                spacing: 10
                Repeater {
                    model: form.rows
                    RowLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "dispenseRowTitle" + index
                                Layout.fillWidth: true
                                text: modelData.title
                                elide: Text.ElideRight
                                color: AppTheme.theme(dialog.dark).textPrimary
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "dispenseRowStatus" + index
                                Layout.fillWidth: true
                                text: modelData.status
                                color: modelData.warning ? "#EF6C00" : "grey"
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                        TextField {
                            objectName: "dispenseRowQty" + index
                            Layout.preferredWidth: 72
                            placeholderText: "Qty"
                            horizontalAlignment: TextInput.AlignHCenter
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                            text: modelData.quantity
                            font.family: AppTheme.fontFamily
                            onTextEdited: form.setQuantity(modelData.lineId, text)
                        }
                    }
                }
            }
        }
        Text {
            objectName: "dispenseFreeText"
            Layout.fillWidth: true
            visible: form.freeTextCount > 0
            wrapMode: Text.WordWrap
            text: form.freeTextNote
            color: "grey"
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Text {
            objectName: "dispenseError"
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            wrapMode: Text.WordWrap
            text: form.errorText
            color: AppTheme.error
            font.family: AppTheme.fontFamily
            font.pixelSize: 13
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "dispenseCancel"
            text: "Cancel"
            flat: true
            enabled: !form.busy
            font.family: AppTheme.fontFamily
            onClicked: { dialog.close(); dialog.finished(false) }
        }
        Button {
            objectName: "dispenseAll"
            visible: form.rows.length > 0
            enabled: !form.busy
            flat: true
            font.family: AppTheme.fontFamily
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
