import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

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

    component Heading: Text {
        color: AppTheme.theme(screen.dark).textPrimary
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    component LineField: AppTextField {
        required property string field
        Layout.fillWidth: true
        text: form.texts[field]
        onTextChanged: form.setText(field, text)
    }
    component ResultEntry: ItemDelegate {
        id: entry
        property string subtitle
        property bool chosen: false
        property string iconName
        Layout.fillWidth: true
        highlighted: entry.chosen
        contentItem: RowLayout {
            spacing: 10
            AppIcon { visible: entry.iconName.length > 0; name: entry.iconName; size: 20; color: AppTheme.primary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    text: entry.text
                    elide: Text.ElideRight
                    color: AppTheme.theme(screen.dark).textPrimary
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    Layout.fillWidth: true
                    text: entry.subtitle
                    elide: Text.ElideRight
                    color: AppTheme.textSecondary(screen.dark)
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        background: Rectangle {
            radius: 10
            color: entry.chosen ? AppTheme.primarySoftOf(screen.dark) : "transparent"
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
                Text {
                    objectName: "rxSearchError"
                    Layout.fillWidth: true
                    visible: !form.results.loading && form.results.errorMessage.length > 0
                    text: "Error: " + form.results.errorMessage
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                    font.family: AppTheme.fontFamily
                }
                Text {
                    objectName: "rxSearchEmpty"
                    Layout.fillWidth: true
                    visible: !form.results.loading && form.results.errorMessage.length === 0
                             && form.results.count === 0 && form.customEntryTitle.length === 0
                    text: "Type a medicine name to search the catalogue or add a custom one."
                    wrapMode: Text.WordWrap
                    color: AppTheme.textSecondary(screen.dark)
                    font.family: AppTheme.fontFamily
                }
                ListView {
                    objectName: "rxResults"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 120
                    visible: form.results.errorMessage.length === 0 && form.results.count > 0
                    clip: true
                    model: form.results
                    delegate: ResultEntry {
                        required property int index
                        required property string id
                        required property string displayName
                        required property var stockQuantity
                        required property var unit
                        width: ListView.view.width
                        objectName: "rxResult" + index
                        text: displayName
                        subtitle: "In stock: " + stockQuantity + (unit ? " " + unit : "")
                        chosen: form.selectedMedicineId === id
                        onClicked: form.selectMedicine(index)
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
                    Text {
                        objectName: "rxChoice"
                        Layout.fillWidth: true
                        text: form.choiceText
                        wrapMode: Text.WordWrap
                        color: AppTheme.theme(screen.dark).textPrimary
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    LineField {
                        objectName: "rxStrength"
                        visible: form.choosingCustom
                        field: "strength"
                        label: "Strength (e.g. 500mg) — optional"
                    }
                    LineField { objectName: "rxDosage"; field: "dosage"; label: "Dosage" }
                    LineField { objectName: "rxFrequency"; field: "frequency"; label: "Frequency (e.g. 1-0-1)" }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LineField {
                            objectName: "rxDuration"
                            field: "duration"
                            label: "Duration"
                            inputMethodHints: Qt.ImhDigitsOnly
                        }
                        ColumnLayout {
                            Layout.preferredWidth: 140
                            spacing: 6
                            Label { text: "Unit"; font.family: AppTheme.fontFamily }
                            ComboBox {
                                objectName: "rxUnit"
                                Layout.fillWidth: true
                                model: ["days", "weeks", "months"]
                                currentIndex: Math.max(0, model.indexOf(form.texts.durationUnit))
                                onActivated: (index) => form.setText("durationUnit", model[index])
                            }
                        }
                    }
                    LineField { objectName: "rxRoute"; field: "route"; label: "Route" }
                    LineField { objectName: "rxInstructions"; field: "instructions"; label: "Instructions" }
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
                Text {
                    objectName: "rxNoLines"
                    visible: form.lines.length === 0
                    text: "No medicines added yet."
                    color: "grey"
                    font.family: AppTheme.fontFamily
                }
                Repeater {
                    model: form.lines
                    RowLayout {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "rxLineTitle" + index
                                Layout.fillWidth: true
                                text: modelData.title
                                color: AppTheme.theme(screen.dark).textPrimary
                                font.family: AppTheme.fontFamily
                                font.weight: Font.DemiBold
                            }
                            Text {
                                objectName: "rxLineSubtitle" + index
                                Layout.fillWidth: true
                                text: modelData.subtitle
                                color: AppTheme.textSecondary(screen.dark)
                                font.family: AppTheme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                        ToolButton {
                            objectName: "rxLineRemove" + index
                            contentItem: AppIcon { name: "delete"; size: 20; color: AppTheme.error }
                            onClicked: form.removeItem(index)
                        }
                    }
                }
            }

            CareCard {
                Layout.fillWidth: true
                Label { text: "Prescribing Doctor"; font.family: AppTheme.fontFamily }
                ComboBox {
                    objectName: "rxDoctor"
                    Layout.fillWidth: true
                    model: form.doctorLabels
                    currentIndex: form.doctorIndex
                    font.family: AppTheme.fontFamily
                    onActivated: (index) => form.chooseDoctor(index)
                }
            }

            CareCard {
                Layout.fillWidth: true
                CareTextArea {
                    objectName: "rxGeneralInstructions"
                    Layout.fillWidth: true
                    label: "Additional Instructions"
                    lines: 3
                    text: form.texts.generalInstructions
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

    Dialog {
        id: savedDialog
        objectName: "rxSavedDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        title: "Prescription Saved"
        Text {
            text: "The prescription has been saved successfully."
            color: AppTheme.theme(screen.dark).textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: 14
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
                onClicked: dispenseLoader.active = true
            }
            TextButton {
                objectName: "rxSavedDone"
                text: "Done"
                onClicked: { savedDialog.close(); form.leave() }
            }
        }
    }

    // Each opening starts from fresh quantities.
    Loader {
        id: dispenseLoader
        active: false
        sourceComponent: DispensePrescriptionDialog {
            prescription: form.savedPrescription
            onFinished: Qt.callLater(() => dispenseLoader.active = false)
            Component.onCompleted: open()
        }
    }
}
