import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.LabReports
import Tovira.App
import Tovira.Theme

// "Upload Lab Report": the patient (fixed by `patient`, or searched), the type, notes and an
// optional file. Each opening starts afresh: make a new one per opening.
AppDialog {
    id: dialog
    objectName: "labReportUploadDialog"
    property var patient
    readonly property bool dark: Material.theme === Material.Dark

    parent: Overlay.overlay
    // Placed by its height as it opens, before any patient is found; the results then open
    // downwards: centring on the whole height would move the search field from the pointer.
    property real restingHeight: 0
    onAboutToShow: restingHeight = implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    readonly property real restingY: parent ? Math.max(16, (parent.height - restingHeight) / 2) : 0
    y: restingY
    width: 420
    // Never past the window's foot: the content scrolls instead, so that the summary and the
    // file stay within reach on a low window.
    height: parent ? Math.min(implicitHeight, parent.height - restingY - 16) : implicitHeight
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

    component UploadContent: ColumnLayout {
        id: content
        required property LabReportUploadForm uploadForm
        readonly property bool dark: Material.theme === Material.Dark
        spacing: 12
        AppLabel {
            objectName: "uploadPresetPatient"
            visible: content.uploadForm.hasPreset
            text: "Patient: " + content.uploadForm.selectedName
            color: AppTheme.theme(content.dark).textPrimary
            font.weight: Font.DemiBold
        }
        AppTextField {
            id: patientSearch
            objectName: "uploadPatientSearch"
            Layout.fillWidth: true
            visible: !content.uploadForm.hasPreset
            label: "Search patient by name/mobile *"
            text: content.uploadForm.searchText
            suffix: BusyIndicator {
                visible: content.uploadForm.searching
                running: visible
                width: 24
                height: 24
            }
            Connections {
                target: patientSearch.field
                function onTextEdited() { content.uploadForm.editSearch(patientSearch.text) }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            // Shown at no height while nothing is found: a list kept hidden until its rows come
            // may not lay them out at all.
            visible: !content.uploadForm.hasPreset
            implicitHeight: resultsList.count > 0 ? Math.min(resultsList.contentHeight, 200) : 0
            radius: 8
            color: "transparent"
            border.width: resultsList.count > 0 ? 1 : 0
            border.color: AppTheme.borderColor(content.dark)
            clip: true
            // A list, not a column of every match: it draws the rows in view and reads on
            // as it scrolls, so that a first letter in a large clinic costs a page.
            UploadResultsColumn {
                id: resultsList
                objectName: "uploadResults"
                anchors.fill: parent
                boundsBehavior: Flickable.StopAtBounds
                model: content.uploadForm.results
                onPicked: (row) => content.uploadForm.selectPatient(row)
                delegate: ItemDelegate {
                    id: result
                    required property int index
                    required property string fullName
                    required property string patientNumber
                    required property string mobile
                    readonly property bool dark: Material.theme === Material.Dark
                    objectName: "uploadResult" + result.index
                    width: ListView.view.width
                    text: result.fullName
                    contentItem: ColumnLayout {
                        spacing: 2
                        AppLabel {
                            Layout.fillWidth: true
                            text: result.fullName
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                            color: AppTheme.theme(result.dark).textPrimary
                        }
                        AppLabel {
                            text: result.patientNumber + " • " + result.mobile
                            color: AppTheme.textSecondary(result.dark)
                            font.pixelSize: 12
                        }
                    }
                    onClicked: (ListView.view as UploadResultsColumn).picked(result.index)
                }
            }
        }
        AppLabel {
            objectName: "uploadSelected"
            visible: !content.uploadForm.hasPreset && content.uploadForm.selectedName.length > 0
            text: "Selected: " + content.uploadForm.selectedName
            color: AppTheme.theme(content.dark).textPrimary
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        AppTextField {
            objectName: "uploadReportType"
            Layout.fillWidth: true
            label: "Report type *"
            text: content.uploadForm.reportType
            onTextChanged: content.uploadForm.reportType = text
        }
        AppTextArea {
            objectName: "uploadSummary"
            Layout.fillWidth: true
            label: "Summary / notes"
            lines: 2
            onTextChanged: content.uploadForm.summary = text
        }
        // Outlined; a file name is shown as it is, "&" included.
        TextButton {
            objectName: "uploadAttach"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            text: content.uploadForm.fileLabel
            iconName: "attach_file"
            tint: AppTheme.primary
            background: Rectangle {
                radius: 12
                color: "transparent"
                border.color: AppTheme.borderColor(content.dark)
            }
            onClicked: content.uploadForm.pickFile()
        }
        AppLabel {
            objectName: "uploadError"
            Layout.fillWidth: true
            visible: content.uploadForm.errorText.length > 0
            text: content.uploadForm.errorText
            wrapMode: Text.WordWrap
            color: AppTheme.error
        }
    }


    contentItem: ScrollView {
        objectName: "uploadScroll"
        clip: true
        contentWidth: availableWidth
        UploadContent {
            width: parent.width
            uploadForm: form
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
