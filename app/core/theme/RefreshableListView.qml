import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A list that asks to be refreshed when pulled down past its top, or when F5 is pressed
// while its page is shown. The page answers `refreshRequested` by invalidating its provider.
ListView {
    id: list
    // The list's provider is reloading: shows the indicator above the list.
    property bool refreshing: false
    property real pullThreshold: 72
    readonly property bool pulledFarEnough: verticalOvershoot < -pullThreshold
    property bool _armed: false

    signal refreshRequested()

    boundsBehavior: Flickable.DragOverBounds
    clip: true

    onPulledFarEnoughChanged: if (pulledFarEnough) _armed = true
    onDraggingChanged: {
        if (!dragging && _armed) {
            _armed = false;
            refreshRequested();
        } else if (dragging) {
            _armed = false;
        }
    }

    Shortcut {
        sequence: "F5"
        enabled: list.visible
        onActivated: list.refreshRequested()
    }

    BusyIndicator {
        objectName: "refreshIndicator"
        parent: list
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(8, -list.verticalOvershoot - height - 8)
        width: 32
        height: 32
        running: visible
        visible: list.refreshing || list.verticalOvershoot < -16
        opacity: list.refreshing ? 1 : Math.min(1, -list.verticalOvershoot / list.pullThreshold)
        Material.accent: AppTheme.primary
    }
}
