import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The calendar for a single day or a range; the days outside the allowed span cannot be picked.
Dialog {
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
    onRequestChanged: Qt.callLater(_sync)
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
        Text {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: dialog.picker && dialog.picker.rangeMode ? "Select range" : "Select date"
            color: AppTheme.textSecondary(dialog.dark)
            font.family: AppTheme.fontFamily
            font.pixelSize: 12
        }
        Text {
            objectName: "datePickerSelection"
            Layout.leftMargin: 24
            text: dialog.picker ? dialog.picker.selectionText : ""
            color: AppTheme.theme(dialog.dark).textPrimary
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "datePickerPrevious"
                enabled: dialog.picker !== null && dialog.picker.canGoPrevious
                contentItem: AppIcon { name: "chevron_left"; size: 22; color: AppTheme.theme(dialog.dark).textPrimary }
                onClicked: dialog.picker.previousMonth()
            }
            Text {
                objectName: "datePickerMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.picker ? dialog.picker.monthTitle : ""
                color: AppTheme.theme(dialog.dark).textPrimary
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "datePickerNext"
                enabled: dialog.picker !== null && dialog.picker.canGoNext
                contentItem: AppIcon { name: "chevron_right"; size: 22; color: AppTheme.theme(dialog.dark).textPrimary }
                onClicked: dialog.picker.nextMonth()
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: Qt.locale("en_US")
            font.family: AppTheme.fontFamily
        }
        MonthGrid {
            id: grid
            objectName: "datePickerGrid"
            Layout.fillWidth: true
            Layout.preferredHeight: 6 * 40
            locale: Qt.locale("en_US")
            year: dialog.picker ? dialog.picker.displayedYear : 2000
            month: dialog.picker ? dialog.picker.displayedMonth : 0
            delegate: Rectangle {
                id: cell
                required property int day
                required property int month
                required property int year
                readonly property bool inMonth: month === grid.month
                readonly property bool selectable: dialog.picker !== null && inMonth
                                                   && dialog.picker.isSelectable(year, month, day)
                // Re-read on every change of the pick.
                readonly property bool selected: dialog.picker !== null && inMonth
                                                 && (dialog.picker.selectionText, dialog.picker.isSelected(year, month, day))
                readonly property bool inRange: dialog.picker !== null && inMonth
                                                && (dialog.picker.selectionText, dialog.picker.isInRange(year, month, day))
                objectName: inMonth ? "datePickerDay" + day : ""
                implicitHeight: 38
                radius: height / 2
                color: selected ? AppTheme.primary
                                : (inRange ? AppTheme.primarySoftOf(dialog.dark) : "transparent")
                Text {
                    anchors.centerIn: parent
                    text: cell.inMonth ? cell.day : ""
                    color: cell.selected ? "white" : AppTheme.theme(dialog.dark).textPrimary
                    opacity: cell.selectable ? 1 : 0.3
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 13
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: cell.selectable
                    onClicked: dialog.picker.select(cell.year, cell.month, cell.day)
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "datePickerCancel"
            text: "Cancel"
            flat: true
            onClicked: { dialog._answered = true; dialog.dismissed() }
        }
        Button {
            objectName: "datePickerOk"
            text: "OK"
            flat: true
            enabled: dialog.picker !== null && dialog.picker.canAccept
            onClicked: { dialog._answered = true; dialog.picked() }
        }
    }
}
