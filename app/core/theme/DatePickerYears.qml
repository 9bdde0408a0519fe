import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The picker's years, four a row, opened on the displayed year; a year cell reaches the picker
// through its view.
GridView {
    id: years
    property DatePickerModel picker: null
    signal yearChosen()

    clip: true
    cellWidth: width / 4
    cellHeight: 44
    model: picker ? picker.years : []
    ScrollBar.vertical: ScrollBar {}
    // The shown year in the middle, whole: the grid gets its height only after it is shown.
    function showDisplayedYear() {
        if (visible && picker && height >= cellHeight)
            positionViewAtIndex(picker.displayedYear - picker.years[0], GridView.Center);
    }
    onVisibleChanged: showDisplayedYear()
    onHeightChanged: showDisplayedYear()
    delegate: Rectangle {
        readonly property bool dark: Material.theme === Material.Dark
        id: yearCell
        required property int modelData
        readonly property DatePickerModel picker: GridView.view ? (GridView.view as DatePickerYears).picker : null
        readonly property bool current: picker !== null && picker.displayedYear === yearCell.modelData
        objectName: "datePickerYear" + yearCell.modelData
        width: GridView.view ? (GridView.view as DatePickerYears).cellWidth - 6 : 0
        height: 36
        radius: 18
        color: current ? AppTheme.primary : "transparent"
        AppLabel {
            anchors.centerIn: parent
            text: yearCell.modelData
            color: yearCell.current ? "white" : AppTheme.theme(yearCell.dark).textPrimary
            font.pixelSize: 14
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { yearCell.picker.showYear(yearCell.modelData); (yearCell.GridView.view as DatePickerYears).yearChosen() }
        }
    }
}
