import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// An hour and a minute on two wheels; "OK" answers them, any other close answers nothing.
Dialog {
    id: dialog
    objectName: "timePickerDialog"
    property var request: ({})
    readonly property bool active: request.id !== undefined
    readonly property bool dark: Material.theme === Material.Dark
    property bool _answered: false

    signal picked(int hour, int minute)
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Select time"
    onRequestChanged: Qt.callLater(_sync)
    function _sync() {
        _answered = false;
        if (!active) {
            close();
            return;
        }
        hours.currentIndex = request.hour;
        minutes.currentIndex = request.minute;
        open();
    }
    onClosed: if (!_answered && active) { _answered = true; dismissed() }

    contentItem: RowLayout {
        spacing: 8
        Tumbler {
            id: hours
            objectName: "timePickerHour"
            model: 24
            visibleItemCount: 5
            font.family: AppTheme.fontFamily
        }
        Text {
            text: ":"
            color: AppTheme.theme(dialog.dark).textPrimary
            font.pixelSize: 22
        }
        Tumbler {
            id: minutes
            objectName: "timePickerMinute"
            model: 60
            visibleItemCount: 5
            font.family: AppTheme.fontFamily
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "timePickerCancel"
            text: "Cancel"
            flat: true
            onClicked: { dialog._answered = true; dialog.dismissed() }
        }
        Button {
            objectName: "timePickerOk"
            text: "OK"
            flat: true
            onClicked: { dialog._answered = true; dialog.picked(hours.currentIndex, minutes.currentIndex) }
        }
    }
}
