import QtQuick
import QtQuick.Controls
import Tovira.Theme
import Tovira.App

// Shows the dialog that DialogHost has open, one at a time, and reports the answer back.
// Any way of closing other than a confirm or pick button answers "dismissed".
Item {
    id: layer
    objectName: "dialogLayer"
    readonly property DialogHost host: AppServices.dialogs
    readonly property var request: host.current
    readonly property string kind: request.kind !== undefined ? request.kind : ""

    anchors.fill: parent

    ConfirmDialog {
        id: confirmDialog
        request: layer.kind === "confirm" ? layer.request : ({})
        onAnswered: (accepted) => accepted ? layer.host.accept(request.id) : layer.host.dismiss(request.id)
    }
    ChoiceDialog {
        id: choiceDialog
        request: layer.kind === "choice" ? layer.request : ({})
        onPicked: (value) => layer.host.accept(request.id, value)
        onDismissed: layer.host.dismiss(request.id)
    }
    DatePickerDialog {
        id: datePickerDialog
        request: layer.kind === "date" || layer.kind === "dateRange" ? layer.request : ({})
        picker: layer.host.datePicker
        onPicked: layer.host.accept(request.id)
        onDismissed: layer.host.dismiss(request.id)
    }
    TimePickerDialog {
        id: timePickerDialog
        request: layer.kind === "time" ? layer.request : ({})
        onPicked: (hour, minute) => layer.host.accept(request.id, { hour: hour, minute: minute })
        onDismissed: layer.host.dismiss(request.id)
    }
}
