import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A yes/no dialog: the confirm button answers yes, "Cancel" and every other close answer no.
AppDialog {
    id: dialog
    objectName: "confirmDialog"
    property var request: ({})
    readonly property bool active: request.id !== undefined
    readonly property bool dark: Material.theme === Material.Dark
    property bool _answered: false

    signal answered(bool accepted)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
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
    title: active ? request.title : ""
    onClosed: if (!_answered && active) { _answered = true; answered(false) }

    contentItem: AppLabel {
        objectName: "confirmDialogMessage"
        text: dialog.active ? dialog.request.message : ""
        wrapMode: Text.WordWrap
        color: AppTheme.theme(dialog.dark).textPrimary
        font.pixelSize: 14
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "confirmDialogCancel"
            text: dialog.active ? dialog.request.cancelLabel : ""
            onClicked: { dialog._answered = true; dialog.answered(false) }
        }
        TextButton {
            objectName: "confirmDialogConfirm"
            text: dialog.active ? dialog.request.confirmLabel : ""
            // The theme's text-button colour, as "Cancel"; red only when the action destroys.
            tint: dialog.active && dialog.request.destructive ? AppTheme.error
                                                              : AppTheme.theme(dialog.dark).textButton
            onClicked: { dialog._answered = true; dialog.answered(true) }
        }
    }
}
