import QtQuick
import Tovira.Security
import Tovira.App

// Sits above the whole page stack: while the lock is closed the PIN screen covers its child
// and nothing of the child is shown. The child keeps its state; the page stack inside it is
// built again when the lock opens (it follows `locked`).
Item {
    id: gate
    objectName: "appLockGate"
    default property alias content: contentArea.data
    readonly property bool locked: AppServices.appLock ? AppServices.appLock.locked : false

    LockGateObserver {
        lock: AppServices.appLock
        lifecycle: AppServices.lifecycle
    }

    Item {
        id: contentArea
        objectName: "appLockGateContent"
        anchors.fill: parent
        visible: !gate.locked
    }

    Loader {
        objectName: "appLockGatePin"
        anchors.fill: parent
        active: gate.locked
        sourceComponent: PinScreen {}
    }
}
