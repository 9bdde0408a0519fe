import QtQuick
import QtQuick.Controls

// One wheel of the time picker; its cells read which wheel they are on to write their text.
Tumbler {
    property int wheel: TimePickerText.Hour
}
