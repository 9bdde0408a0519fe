import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The month's days under the weekday initials, Sunday first; the first row holds the 1st. A day
// cell reaches the picker through its grid.
Grid {
    id: days
    property DatePickerModel picker: null
    columns: 7
    Repeater {
        model: ["S", "M", "T", "W", "T", "F", "S"]
        delegate: AppLabel {
            id: weekday
            readonly property bool dark: Material.theme === Material.Dark
            required property string modelData
            width: parent ? parent.width / 7 : 0
            height: 32
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: weekday.modelData
            color: AppTheme.textSecondary(weekday.dark)
            font.pixelSize: 12
        }
    }
    Repeater {
        model: days.picker ? days.picker.leadingBlanks : 0
        delegate: Item { width: parent ? parent.width / 7 : 0; height: 38 }
    }
    Repeater {
        model: days.picker ? days.picker.daysInMonth : 0
        delegate: Rectangle {
            readonly property bool dark: Material.theme === Material.Dark
            id: cell
            required property int index
            readonly property DatePickerModel picker: cell.parent ? (cell.parent as DatePickerDays).picker : null
            readonly property int day: cell.index + 1
            readonly property int year: picker ? picker.displayedYear : 0
            readonly property int month: picker ? picker.displayedMonth : 0
            readonly property bool selectable: picker !== null && picker.isSelectable(year, month, day)
            // Re-read on every change of the pick.
            readonly property bool selected: picker !== null && (picker.selectionText, picker.isSelected(year, month, day))
            readonly property bool inRange: picker !== null && (picker.selectionText, picker.isInRange(year, month, day))
            objectName: "datePickerDay" + day
            width: parent ? parent.width / 7 : 0
            height: 38
            radius: height / 2
            color: selected ? AppTheme.primary
                            : (inRange ? AppTheme.primarySoftOf(cell.dark) : "transparent")
            AppLabel {
                anchors.centerIn: parent
                text: cell.day
                color: cell.selected ? "white" : AppTheme.theme(cell.dark).textPrimary
                opacity: cell.selectable ? 1 : 0.3
                font.pixelSize: 13
            }
            MouseArea {
                anchors.fill: parent
                enabled: cell.selectable
                onClicked: cell.picker.select(cell.year, cell.month, cell.day)
            }
        }
    }
}
