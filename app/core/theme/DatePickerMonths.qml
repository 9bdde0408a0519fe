import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The twelve months of the displayed year, three a row; a month without an allowed day cannot be
// picked. A month cell reaches the picker through its grid.
Grid {
    property DatePickerModel picker: null
    signal monthChosen()

    columns: 3
    Repeater {
        model: 12
        delegate: Rectangle {
            readonly property bool dark: Material.theme === Material.Dark
            id: monthCell
            required property int index
            readonly property DatePickerModel picker: monthCell.parent ? (monthCell.parent as DatePickerMonths).picker : null
            readonly property bool allowed: picker !== null && picker.hasAllowedDay(picker.displayedYear, monthCell.index)
            readonly property bool current: picker !== null && picker.displayedMonth === monthCell.index
            objectName: "datePickerMonthChoice" + monthCell.index
            width: parent ? parent.width / 3 : 0
            height: 56
            radius: 28
            color: current ? AppTheme.primary : "transparent"
            AppLabel {
                anchors.centerIn: parent
                text: monthCell.picker ? monthCell.picker.shortMonthName(monthCell.index) : ""
                color: monthCell.current ? "white" : AppTheme.theme(monthCell.dark).textPrimary
                opacity: monthCell.allowed ? 1 : 0.3
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                enabled: monthCell.allowed
                onClicked: { monthCell.picker.showMonth(monthCell.index); (monthCell.parent as DatePickerMonths).monthChosen() }
            }
        }
    }
}
