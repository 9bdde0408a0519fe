import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The frame of the settings dialogs: the fields given as children, the failure in red, and
// "Cancel" with a save button that shows a small spinner while saving.
AppDialog {
    id: dialog
    required property var form
    property string saveLabel: "Save"
    default property alias fields: fieldColumn.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 32 : 440)
    modal: true
    closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: form.shown = false
    Connections {
        target: dialog.form
        function onCloseRequested() { dialog.close() }
    }

    // The dialog's own child (children of this file go to the dialog's content, not to `fields`),
    // so that the field column can be named: ids inside a contentItem would make its assignment
    // immediate.
    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        ColumnLayout {
            id: fieldColumn
            Layout.fillWidth: true
            spacing: 10
        }
        AppLabel {
            objectName: dialog.objectName + "Error"
            Layout.fillWidth: true
            visible: dialog.form.errorText.length > 0
            text: dialog.form.errorText
            color: AppTheme.error
            wrapMode: Text.WordWrap
            font.pixelSize: 13
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: dialog.objectName + "Cancel"
            text: "Cancel"
            flat: true
            font.capitalization: Font.MixedCase
            enabled: !dialog.form.saving
            onClicked: dialog.close()
        }
        Button {
            objectName: dialog.objectName + "Save"
            text: dialog.form.saving ? "" : dialog.saveLabel
            flat: true
            font.capitalization: Font.MixedCase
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
