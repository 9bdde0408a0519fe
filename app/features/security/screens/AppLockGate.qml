import QtQuick
import Tovira

// Sits above the whole page stack: while the lock is closed only the PIN screen is shown,
// and the pages are built again at the router's location once it opens.
Item {
    id: gate
    objectName: "appLockGate"
    // The page stack.
    property Component content
    readonly property bool locked: AppServices.appLock ? AppServices.appLock.locked : false

    LockGateObserver {
        lock: AppServices.appLock
        lifecycle: AppServices.lifecycle
    }

    Loader {
        objectName: "appLockGateContent"
        anchors.fill: parent
        active: !gate.locked
        sourceComponent: gate.content
    }

    Loader {
        objectName: "appLockGatePin"
        anchors.fill: parent
        active: gate.locked
        sourceComponent: PinScreen {}
    }
}
