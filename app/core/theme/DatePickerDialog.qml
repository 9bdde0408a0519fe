import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The calendar for a single day or a range; the days outside the allowed span cannot be picked.
AppDialog {
    id: dialog
    objectName: "datePickerDialog"
    property var request: ({})
    property DatePickerModel picker: null
    readonly property bool active: request.id !== undefined && picker !== null
    readonly property bool dark: Material.theme === Material.Dark
    property bool _answered: false

    signal picked()
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    // Runs once the bindings that follow the request have settled.
    onRequestChanged: syncLater.restart()
    Timer {
        id: syncLater
        interval: 0
        onTriggered: dialog._sync()
    }
    function _sync() {
        _answered = false;
        if (active)
            open();
        else
            close();
    }
    onClosed: if (!_answered && active) { _answered = true; dismissed() }

    header: ColumnLayout {
        spacing: 4
        AppLabel {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: dialog.picker && dialog.picker.rangeMode ? "Select range" : "Select date"
            color: AppTheme.textSecondary(dialog.dark)
            font.pixelSize: 12
        }
        AppLabel {
            objectName: "datePickerSelection"
            Layout.leftMargin: 24
            text: dialog.picker ? dialog.picker.selectionText : ""
            color: AppTheme.theme(dialog.dark).textPrimary
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }

    // "days" shows the month; a tap on its title offers the years, then the months of the
    // picked year, so that a distant day (a birth date) is a few taps away.
    property string mode: "days"
    onOpened: mode = "days"

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "datePickerPrevious"
                visible: dialog.mode === "days"
                enabled: dialog.picker !== null && dialog.picker.canGoPrevious
                contentItem: AppIcon { name: "chevron_left"; size: 22; color: AppTheme.theme(dialog.dark).textPrimary }
                onClicked: dialog.picker.previousMonth()
            }
            ItemDelegate {
                objectName: "datePickerMonth"
                Layout.fillWidth: true
                onClicked: dialog.mode = dialog.mode === "days" ? "years" : "days"
                contentItem: Row {
                    spacing: 4
                    AppLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: dialog.picker ? dialog.picker.monthTitle : ""
                        color: AppTheme.theme(dialog.dark).textPrimary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: dialog.mode === "days" ? "arrow_drop_down" : "arrow_drop_up"
                        size: 22
                        color: AppTheme.theme(dialog.dark).textPrimary
                    }
                }
            }
            ToolButton {
                objectName: "datePickerNext"
                visible: dialog.mode === "days"
                enabled: dialog.picker !== null && dialog.picker.canGoNext
                contentItem: AppIcon { name: "chevron_right"; size: 22; color: AppTheme.theme(dialog.dark).textPrimary }
                onClicked: dialog.picker.nextMonth()
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 7 * 38
            currentIndex: dialog.mode === "years" ? 1 : (dialog.mode === "months" ? 2 : 0)

            Column {
                DatePickerDays {
                    objectName: "datePickerGrid"
                    width: parent.width
                    picker: dialog.picker
                }
            }

            DatePickerYears {
                objectName: "datePickerYears"
                picker: dialog.picker
                onYearChosen: dialog.mode = "months"
            }

            DatePickerMonths {
                objectName: "datePickerMonths"
                picker: dialog.picker
                onMonthChosen: dialog.mode = "days"
            }
        }
    }

    footer: DialogButtonBox {
        TextButton {
            objectName: "datePickerCancel"
            text: "Cancel"
            onClicked: { dialog._answered = true; dialog.dismissed() }
        }
        TextButton {
            objectName: "datePickerOk"
            text: "OK"
            enabled: dialog.picker !== null && dialog.picker.canAccept
            onClicked: { dialog._answered = true; dialog.picked() }
        }
    }
}
