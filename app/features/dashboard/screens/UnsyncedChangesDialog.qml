import QtQuick
import QtQuick.Controls
import Tovira.Dashboard
import Tovira.Theme

// Asks what a sign-out does with the changes that have not reached the backend.
AppDialog {
    id: part
    required property DashboardScreen screen
    required property DashboardView view
    objectName: "unsyncedChangesDialog"
    property string message
    property string answer: ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, part.screen.width - 48)
    modal: true
    title: "Unsynced changes"
    onOpened: answer = ""
    // Dismissing answers nothing, as "Cancel" does.
    onClosed: part.view.answerLogout(answer)

    AppLabel {
        width: parent.width
        text: part.message
        wrapMode: Text.WordWrap
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "unsyncedCancel"
            text: "Cancel"
            onClicked: { part.answer = "cancel"; part.close(); }
        }
        TextButton {
            objectName: "unsyncedDiscard"
            text: "Logout & discard"
            tint: AppTheme.error
            onClicked: { part.answer = "discard"; part.close(); }
        }
        AppButton {
            objectName: "unsyncedSync"
            text: "Sync now"
            onClicked: { part.answer = "sync"; part.close(); }
        }
    }
}
