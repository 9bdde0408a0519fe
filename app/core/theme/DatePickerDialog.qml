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
        Label {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: dialog.picker && dialog.picker.rangeMode ? "Select range" : "Select date"
            color: AppTheme.textSecondary(dialog.dark)
            font.pixelSize: 12
        }
        Label {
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
                    Label {
                        id: monthTitle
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

            // The month's days under the weekday initials, Sunday first; the first row holds the 1st.
            Column {
                Grid {
                    id: days
                    objectName: "datePickerGrid"
                    width: parent.width
                    columns: 7
                    Repeater {
                        model: ["S", "M", "T", "W", "T", "F", "S"]
                        delegate: Label {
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
                        model: dialog.picker ? dialog.picker.leadingBlanks : 0
                        delegate: Item { width: parent ? parent.width / 7 : 0; height: 38 }
                    }
                    Repeater {
                        model: dialog.picker ? dialog.picker.daysInMonth : 0
                        delegate: Rectangle {
                            readonly property bool dark: Material.theme === Material.Dark
                            id: cell
                            required property int index
                            readonly property int day: cell.index + 1
                            readonly property int year: dialog.picker.displayedYear
                            readonly property int month: dialog.picker.displayedMonth
                            readonly property bool selectable: dialog.picker.isSelectable(year, month, day)
                            // Re-read on every change of the pick.
                            readonly property bool selected: (dialog.picker.selectionText, dialog.picker.isSelected(year, month, day))
                            readonly property bool inRange: (dialog.picker.selectionText, dialog.picker.isInRange(year, month, day))
                            objectName: "datePickerDay" + day
                            width: parent ? parent.width / 7 : 0
                            height: 38
                            radius: height / 2
                            color: selected ? AppTheme.primary
                                            : (inRange ? AppTheme.primarySoftOf(cell.dark) : "transparent")
                            Label {
                                anchors.centerIn: parent
                                text: cell.day
                                color: cell.selected ? "white" : AppTheme.theme(cell.dark).textPrimary
                                opacity: cell.selectable ? 1 : 0.3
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
            }

            GridView {
                id: yearGrid
                objectName: "datePickerYears"
                clip: true
                cellWidth: width / 4
                cellHeight: 44
                model: dialog.picker ? dialog.picker.years : []
                ScrollBar.vertical: ScrollBar {}
                onVisibleChanged: if (visible && dialog.picker)
                                      positionViewAtIndex(dialog.picker.displayedYear - dialog.picker.years[0], GridView.Center)
                delegate: Rectangle {
                    readonly property bool dark: Material.theme === Material.Dark
                    id: yearCell
                    required property int modelData
                    readonly property bool current: dialog.picker !== null && dialog.picker.displayedYear === yearCell.modelData
                    objectName: "datePickerYear" + yearCell.modelData
                    width: GridView.view ? GridView.view.cellWidth - 6 : 0
                    height: 36
                    radius: 18
                    color: current ? AppTheme.primary : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: yearCell.modelData
                        color: yearCell.current ? "white" : AppTheme.theme(yearCell.dark).textPrimary
                        font.pixelSize: 14
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { dialog.picker.showYear(yearCell.modelData); dialog.mode = "months" }
                    }
                }
            }

            Grid {
                id: monthGrid
                objectName: "datePickerMonths"
                columns: 3
                Repeater {
                    model: 12
                    delegate: Rectangle {
                        readonly property bool dark: Material.theme === Material.Dark
                        id: monthCell
                        required property int index
                        readonly property bool allowed: dialog.picker !== null
                                                        && dialog.picker.hasAllowedDay(dialog.picker.displayedYear, monthCell.index)
                        readonly property bool current: dialog.picker !== null && dialog.picker.displayedMonth === monthCell.index
                        objectName: "datePickerMonthChoice" + monthCell.index
                        width: parent ? parent.width / 3 : 0
                        height: 56
                        radius: 28
                        color: current ? AppTheme.primary : "transparent"
                        Label {
                            anchors.centerIn: parent
                            text: dialog.picker ? dialog.picker.shortMonthName(monthCell.index) : ""
                            color: monthCell.current ? "white" : AppTheme.theme(monthCell.dark).textPrimary
                            opacity: monthCell.allowed ? 1 : 0.3
                            font.pixelSize: 14
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: monthCell.allowed
                            onClicked: { dialog.picker.showMonth(monthCell.index); dialog.mode = "days" }
                        }
                    }
                }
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
