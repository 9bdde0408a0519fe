import QtQuick
import QtQuick.Controls
import Tovira.Theme

// One wheel of the time picker; its cells read which wheel they are on to write their text.
// The toolkit's wheel turns only by dragging: a notch of the mouse wheel, Up and Down and a
// click on a number turn it too.
Tumbler {
    id: control
    property int wheel: TimePickerText.Hour
    // Eighths of a degree turned and not yet a whole notch (touchpads send small steps).
    property real _pendingTurn: 0

    focusPolicy: Qt.StrongFocus

    function turn(places: int) {
        if (count <= 0)
            return;
        currentIndex = wrap ? (currentIndex + places + count * Math.abs(places)) % count
                            : Math.max(0, Math.min(count - 1, currentIndex + places));
    }

    Keys.onUpPressed: turn(-1)
    Keys.onDownPressed: turn(1)

    WheelHandler {
        onWheel: (event) => {
            control._pendingTurn += event.angleDelta.y;
            const notches = Math.trunc(control._pendingTurn / 120);
            if (notches !== 0) {
                control._pendingTurn -= notches * 120;
                control.turn(-notches);
            }
        }
    }
}
