import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A list of answers; picking one answers its value, any other close answers nothing.
AppDialog {
    id: dialog
    objectName: "choiceDialog"
    property var request: ({})
    readonly property bool active: request.id !== undefined
    readonly property bool dark: Material.theme === Material.Dark
    property bool _answered: false

    signal picked(string value)
    signal dismissed()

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
    onClosed: if (!_answered && active) { _answered = true; dismissed() }

    contentItem: ChoiceList {
        spacing: 0
        onChosen: (value) => { dialog._answered = true; dialog.picked(value) }
        Repeater {
            model: dialog.active ? dialog.request.choices : []
            delegate: choiceRow
        }
    }
    Component {
        id: choiceRow
        ItemDelegate {
            id: option
            required property var modelData
            required property int index
            readonly property bool dark: Material.theme === Material.Dark
            objectName: "choiceDialogOption" + index
            width: parent ? parent.width : 0
            text: modelData.label
            // Drawn as given: "&" and capitals stay as the label has them.
            contentItem: Row {
                spacing: 14
                AppIcon {
                    visible: option.modelData.icon !== undefined && option.modelData.icon.length > 0
                    name: option.modelData.icon !== undefined ? option.modelData.icon : ""
                    size: 22
                    color: AppTheme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppLabel {
                    text: option.modelData.label
                    font.pixelSize: 15
                    color: AppTheme.theme(option.dark).textPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: (option.parent as ChoiceList).chosen(option.modelData.value)
        }
    }
}
