import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// "Upload Lab Report": the patient (fixed by `patient`, or searched), the type, notes and an
// optional file. Each opening starts afresh: make a new one per opening.
Dialog {
    id: dialog
    objectName: "labReportUploadDialog"
    property var patient
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    closePolicy: form.busy ? Popup.NoAutoClose : Popup.CloseOnPressOutside | Popup.CloseOnEscape
    title: "Upload Lab Report"

    LabReportUploadForm {
        id: form
        objectName: "labReportUploadForm"
        container: AppServices.container
        presetPatient: dialog.patient
        onUploaded: dialog.close()
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "uploadPresetPatient"
            visible: form.hasPreset
            text: "Patient: " + form.selectedName
            color: AppTheme.theme(dialog.dark).textPrimary
            font.family: AppTheme.fontFamily
            font.weight: Font.DemiBold
        }
        AppTextField {
            id: patientSearch
            objectName: "uploadPatientSearch"
            Layout.fillWidth: true
            visible: !form.hasPreset
            label: "Search patient by name/mobile *"
            text: form.searchText
            suffix: BusyIndicator {
                visible: form.searching
                running: visible
                width: 24
                height: 24
            }
            Connections {
                target: patientSearch.field
                function onTextEdited() { form.editSearch(patientSearch.text) }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            visible: !form.hasPreset && form.results.length > 0
            implicitHeight: Math.min(resultsColumn.implicitHeight, 200)
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: AppTheme.borderColor(dialog.dark)
            clip: true
            Flickable {
                anchors.fill: parent
                contentHeight: resultsColumn.implicitHeight
                Column {
                    id: resultsColumn
                    width: parent.width
                    Repeater {
                        model: form.results
                        ItemDelegate {
                            required property var modelData
                            required property int index
                            objectName: "uploadResult" + index
                            width: resultsColumn.width
                            text: modelData.name
                            contentItem: ColumnLayout {
                                spacing: 2
                                Text {
                                    text: modelData.name
                                    color: AppTheme.theme(dialog.dark).textPrimary
                                    font.family: AppTheme.fontFamily
                                }
                                Text {
                                    text: modelData.detail
                                    color: AppTheme.textSecondary(dialog.dark)
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 12
                                }
                            }
                            onClicked: form.selectPatient(index)
                        }
                    }
                }
            }
        }
        Text {
            objectName: "uploadSelected"
            visible: !form.hasPreset && form.selectedName.length > 0
            text: "Selected: " + form.selectedName
            color: AppTheme.theme(dialog.dark).textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        AppTextField {
            objectName: "uploadReportType"
            Layout.fillWidth: true
            label: "Report type *"
            text: form.reportType
            onTextChanged: form.reportType = text
        }
        CareTextArea {
            objectName: "uploadSummary"
            Layout.fillWidth: true
            label: "Summary / notes"
            lines: 2
            onTextChanged: form.summary = text
        }
        // Outlined; a file name is shown as it is, "&" included.
        TextButton {
            objectName: "uploadAttach"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            text: form.fileLabel
            iconName: "attach_file"
            tint: AppTheme.primary
            background: Rectangle {
                radius: 12
                color: "transparent"
                border.color: AppTheme.borderColor(Material.theme === Material.Dark)
            }
            onClicked: form.pickFile()
        }
        Text {
            objectName: "uploadError"
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            text: form.errorText
            wrapMode: Text.WordWrap
            color: AppTheme.error
            font.family: AppTheme.fontFamily
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "uploadCancel"
            text: "Cancel"
            flat: true
            enabled: !form.busy
            onClicked: dialog.close()
        }
        Button {
            objectName: "uploadSubmit"
            text: form.busy ? "" : "Upload"
            flat: true
            enabled: !form.busy
            BusyIndicator {
                anchors.centerIn: parent
                visible: form.busy
                running: visible
                width: 20
                height: 20
            }
            onClicked: form.upload()
        }
    }
}
