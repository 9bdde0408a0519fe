import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// An hour, a minute and AM/PM on three wheels, read back above them as the screens write a time
// ("4:08 PM"); "OK" answers the hour (0-23) and minute, any other close answers nothing.
AppDialog {
    id: dialog
    objectName: "timePickerDialog"
    property var request: ({})
    readonly property bool active: request.id !== undefined
    readonly property bool dark: Material.theme === Material.Dark
    readonly property int hour: texts.hour24(hours.currentIndex, halfDay.currentIndex === 1)
    readonly property int minute: minutes.currentIndex
    property bool _answered: false

    signal picked(int hour, int minute)
    signal dismissed()

    TimePickerText { id: texts }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Select time"
    onRequestChanged: syncLater.restart()
    Timer {
        id: syncLater
        interval: 0
        onTriggered: dialog._sync()
    }
    function _sync() {
        _answered = false;
        if (!active) {
            close();
            return;
        }
        hours.currentIndex = texts.hourIndex(request.hour);
        halfDay.currentIndex = texts.isPm(request.hour) ? 1 : 0;
        minutes.currentIndex = request.minute;
        open();
    }
    onClosed: if (!_answered && active) { _answered = true; dismissed() }

    // The dialog's only child, so that the wheels can be named from the dialog: ids inside a
    // contentItem would make its assignment immediate.
    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        AppLabel {
            objectName: "timePickerText"
            Layout.alignment: Qt.AlignHCenter
            text: texts.timeText(dialog.hour, dialog.minute)
            color: AppTheme.theme(dialog.dark).textPrimary
            font.pixelSize: 28
            font.weight: Font.Bold
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            TimePickerWheel {
                id: hours
                objectName: "timePickerHour"
                model: 12
                visibleItemCount: 5
                delegate: wheelText
                wheel: TimePickerText.Hour
            }
            AppLabel {
                text: ":"
                color: AppTheme.theme(dialog.dark).textPrimary
                font.pixelSize: 22
            }
            TimePickerWheel {
                id: minutes
                objectName: "timePickerMinute"
                model: 60
                visibleItemCount: 5
                delegate: wheelText
                wheel: TimePickerText.Minute
            }
            TimePickerWheel {
                id: halfDay
                objectName: "timePickerHalfDay"
                model: 2
                wrap: false
                visibleItemCount: 3
                delegate: wheelText
                wheel: TimePickerText.HalfDay
            }
        }
    }
    Component {
        id: wheelText
        AppLabel {
            id: wheelLabel
            readonly property bool dark: Material.theme === Material.Dark
            required property int index
            readonly property int wheel: Tumbler.tumbler ? (Tumbler.tumbler as TimePickerWheel).wheel : TimePickerText.Hour
            text: Tumbler.tumbler ? wheelTexts.wheelLabel(wheelLabel.wheel, wheelLabel.index) : ""
            color: AppTheme.theme(wheelLabel.dark).textPrimary
            // Without a wheel the cell is on its way out and draws nothing.
            font: Tumbler.tumbler ? Tumbler.tumbler.font : Qt.font({})
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler ? Tumbler.tumbler.visibleItemCount / 2 : 1)
            TimePickerText { id: wheelTexts }
            // A click on a number turns its wheel there, and the keys then turn that wheel.
            TapHandler {
                onTapped: {
                    const tumbler = wheelLabel.Tumbler.tumbler;
                    if (tumbler) {
                        tumbler.currentIndex = wheelLabel.index;
                        tumbler.forceActiveFocus();
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "timePickerCancel"
            text: "Cancel"
            onClicked: { dialog._answered = true; dialog.dismissed() }
        }
        TextButton {
            objectName: "timePickerOk"
            text: "OK"
            onClicked: { dialog._answered = true; dialog.picked(dialog.hour, dialog.minute) }
        }
    }
}
