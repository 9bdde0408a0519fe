import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Visits
import Tovira.App
import Tovira.Pharmacy
import Tovira.Theme

// The page of "/patients/:id/prescription": the lines of one visit's prescription, saved and
// then printed or dispensed.
Page {
    id: screen
    objectName: "prescriptionBuilderScreen"
    property var patient
    property var visit
    readonly property bool dark: Material.theme === Material.Dark
    // The page fills its place; its size does not follow the scrolled content.
    contentWidth: 0
    contentHeight: 0

    PrescriptionBuilderForm {
        id: form
        objectName: "prescriptionBuilderForm"
        patient: screen.patient
        visit: screen.visit
        container: AppServices.container
        onSaved: savedDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientCareAppBar { title: form.title }

    component Heading: AppLabel {
        readonly property bool dark: Material.theme === Material.Dark
        color: AppTheme.theme(dark).textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    component LineField: AppTextField {
        id: lineField
        required property PrescriptionBuilderForm builder
        required property string field
        Layout.fillWidth: true
        text: lineField.builder.texts[lineField.field]
        onTextChanged: lineField.builder.setText(lineField.field, text)
    }
    // The search results: a row is picked or shown as chosen through the list.
    component ResultList: ListView {
        property string chosenId
        signal picked(int row)
    }
    component ResultEntry: ItemDelegate {
        id: entry
        property string subtitle
        property bool chosen: false
        property string iconName
        readonly property bool dark: Material.theme === Material.Dark
        Layout.fillWidth: true
        highlighted: entry.chosen
        contentItem: RowLayout {
            spacing: 10
            AppIcon { visible: entry.iconName.length > 0; name: entry.iconName; size: 20; color: AppTheme.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppLabel {
                    Layout.fillWidth: true
                    text: entry.text
                    elide: Text.ElideRight
                    color: AppTheme.theme(entry.dark).textPrimary
                    font.pixelSize: 14
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: entry.subtitle
                    elide: Text.ElideRight
                    color: AppTheme.textSecondary(entry.dark)
                    font.pixelSize: 12
                }
            }
        }
        background: Rectangle {
            radius: 10
            color: entry.chosen ? AppTheme.primarySoftOf(entry.dark) : "transparent"
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + 32

        ColumnLayout {
            id: column
            width: Math.min(700, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            y: 16
            spacing: 16

            CareCard {
                Layout.fillWidth: true
                Heading { text: "Add Medicine" }
                LineField {
                    objectName: "rxSearch"
                    builder: form
                    field: "search"
                    label: "Search Medicine"
                    prefixIcon: "search"
                }
                ProgressBar {
                    objectName: "rxSearchLoading"
                    Layout.fillWidth: true
                    visible: form.results.loading
                    indeterminate: true
                }
                AppLabel {
                    objectName: "rxSearchError"
                    Layout.fillWidth: true
                    visible: !form.results.loading && form.results.errorMessage.length > 0
                    text: "Error: " + form.results.errorMessage
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                }
                AppLabel {
                    objectName: "rxSearchEmpty"
                    Layout.fillWidth: true
                    visible: !form.results.loading && form.results.errorMessage.length === 0
                             && form.results.count === 0 && form.customEntryTitle.length === 0
                    text: "Type a medicine name to search the catalogue or add a custom one."
                    wrapMode: Text.WordWrap
                    color: AppTheme.textSecondary(screen.dark)
                }
                ResultList {
                    objectName: "rxResults"
                    Layout.fillWidth: true
                    // At most 120 high: a result or two take only their own room.
                    Layout.preferredHeight: Math.min(120, contentHeight)
                    visible: form.results.errorMessage.length === 0 && form.results.count > 0
                    clip: true
                    model: form.results
                    chosenId: form.selectedMedicineId
                    onPicked: (row) => form.selectMedicine(row)
                    delegate: ResultEntry {
                        id: result
                        required property int index
                        required property string id
                        required property string displayName
                        required property var stockQuantity
                        required property var unit
                        readonly property var list: ListView.view
                        width: ListView.view.width
                        objectName: "rxResult" + result.index
                        text: result.displayName
                        subtitle: "In stock: " + result.stockQuantity + (result.unit ? " " + result.unit : "")
                        chosen: result.list !== null && result.list.chosenId === result.id
                        onClicked: result.list.picked(result.index)
                    }
                }
                ResultEntry {
                    objectName: "rxCustomEntry"
                    visible: form.results.errorMessage.length === 0 && form.customEntryTitle.length > 0
                    text: form.customEntryTitle
                    subtitle: "Not in hospital stock — patient buys it from a pharmacy"
                    iconName: "add"
                    chosen: form.customEntryChosen
                    onClicked: form.chooseCustom()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: form.choosing
                    spacing: 12
                    MenuSeparator { Layout.fillWidth: true }
                    AppLabel {
                        objectName: "rxChoice"
                        Layout.fillWidth: true
                        text: form.choiceText
                        wrapMode: Text.WordWrap
                        color: AppTheme.theme(screen.dark).textPrimary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    LineField {
                        objectName: "rxStrength"
                        builder: form
                        visible: form.choosingCustom
                        field: "strength"
                        label: "Strength (e.g. 500mg) — optional"
                    }
                    LineField { objectName: "rxDosage"; builder: form; field: "dosage"; label: "Dosage" }
                    LineField { objectName: "rxFrequency"; builder: form; field: "frequency"; label: "Frequency (e.g. 1-0-1)" }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LineField {
                            objectName: "rxDuration"
                            builder: form
                            field: "duration"
                            label: "Duration"
                            inputMethodHints: Qt.ImhDigitsOnly
                        }
                        ColumnLayout {
                            // Its drop-down fills the column; the column itself keeps its width.
                            Layout.fillWidth: false
                            Layout.preferredWidth: 140
                            spacing: 6
                            FieldLabel { text: "Unit" }
                            AppComboBox {
                                objectName: "rxUnit"
                                Layout.fillWidth: true
                                model: form.durationUnits
                                currentIndex: form.durationUnitIndex
                                onActivated: (index) => form.setText("durationUnit", form.durationUnits[index])
                            }
                        }
                    }
                    LineField { objectName: "rxRoute"; builder: form; field: "route"; label: "Route" }
                    LineField { objectName: "rxInstructions"; builder: form; field: "instructions"; label: "Instructions" }
                    AppButton {
                        objectName: "rxAdd"
                        Layout.fillWidth: true
                        text: "Add to Prescription"
                        iconName: "add"
                        onClicked: form.addSelectedMedicine()
                    }
                }
            }

            CareCard {
                Layout.fillWidth: true
                Heading { objectName: "rxLinesHeading"; text: form.linesHeading }
                AppLabel {
                    objectName: "rxNoLines"
                    visible: form.lines.length === 0
                    text: "No medicines added yet."
                    color: "grey"
                }
                PrescriptionLineColumn {
                    Layout.fillWidth: true
                    visible: form.lines.length > 0
                    spacing: 14
                    onRemoveRequested: (row) => form.removeItem(row)
                    Repeater {
                        model: form.lines
                        RowLayout {
                            id: line
                            required property var modelData
                            required property int index
                            readonly property bool dark: Material.theme === Material.Dark
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppLabel {
                                    objectName: "rxLineTitle" + line.index
                                    Layout.fillWidth: true
                                    text: line.modelData.title
                                    color: AppTheme.theme(line.dark).textPrimary
                                    font.weight: Font.DemiBold
                                }
                                AppLabel {
                                    objectName: "rxLineSubtitle" + line.index
                                    Layout.fillWidth: true
                                    text: line.modelData.subtitle
                                    color: AppTheme.textSecondary(line.dark)
                                    font.pixelSize: 12
                                }
                            }
                            ToolButton {
                                objectName: "rxLineRemove" + line.index
                                contentItem: AppIcon { name: "delete"; size: 20; color: AppTheme.error }
                                onClicked: (line.parent as PrescriptionLineColumn).removeRequested(line.index)
                            }
                        }
                    }
                }
            }

            CareCard {
                Layout.fillWidth: true
                FieldLabel { text: "Prescribing Doctor" }
                AppComboBox {
                    objectName: "rxDoctor"
                    Layout.fillWidth: true
                    model: form.doctorLabels
                    currentIndex: form.doctorIndex
                    onActivated: (index) => form.chooseDoctor(index)
                }
            }

            CareCard {
                Layout.fillWidth: true
                AppTextArea {
                    objectName: "rxGeneralInstructions"
                    Layout.fillWidth: true
                    label: "Additional Instructions"
                    lines: 3
                    text: form.generalInstructions
                    onTextChanged: form.setText("generalInstructions", text)
                }
            }

            ErrorBox {
                objectName: "rxError"
                Layout.fillWidth: true
                message: form.errorText
            }
            BusyButton {
                objectName: "rxSave"
                Layout.fillWidth: true
                text: "Save Prescription"
                busy: form.busy
                onClicked: form.save()
            }
        }
    }

    AppDialog {
        id: savedDialog
        objectName: "rxSavedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "Prescription Saved"
        // A Text, not a Label: as a dialog's only content a Label loops on the dialog's width.
        Text {
            text: "The prescription has been saved successfully."
            textFormat: Text.PlainText
            color: AppTheme.theme(screen.dark).textPrimary
            font: AppTheme.theme(screen.dark).bodyMedium
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "rxSavedPrint"
                text: "Print"
                iconName: "print"
                onClicked: form.printSaved()
            }
            TextButton {
                objectName: "rxSavedDispense"
                text: "Dispense & Deduct Stock"
                iconName: "local_pharmacy"
                onClicked: dispenseDialog.createObject(screen, { prescription: form.savedPrescription })
            }
            TextButton {
                objectName: "rxSavedDone"
                text: "Done"
                onClicked: { savedDialog.close(); form.leave() }
            }
        }
    }

    // Each opening makes a new dialog, so it starts from fresh quantities.
    Component {
        id: dispenseDialog
        DispensePrescriptionDialog {
            onFinished: destroy()
            Component.onCompleted: open()
        }
    }
}
