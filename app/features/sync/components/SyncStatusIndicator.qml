import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovira.Sync
import Tovira.Theme

// The toolbar button that shows the state of synchronisation at a glance, with the pending
// count as a badge; a tap opens the "Sync Status" dialog with the values of that moment.
// Set `container` to the application's provider container; without one it shows the look of
// a fresh start (idle, online, nothing pending).
ToolButton {
    id: indicator
    objectName: "syncStatusIndicator"

    property alias container: viewModel.container
    readonly property SyncStatusViewModel status: viewModel
    readonly property bool dark: Material.theme === Material.Dark

    SyncStatusViewModel {
        id: viewModel
    }

    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: "Sync status"

    contentItem: Item {
        implicitWidth: 24
        implicitHeight: 24

        AppIcon {
            objectName: "syncStatusIcon"
            anchors.centerIn: parent
            name: viewModel.icon
            color: viewModel.iconColor
            size: 24
        }
        AppLabel {
            objectName: "syncStatusBadge"
            visible: viewModel.badgeVisible
            x: parent.width - width / 2 - 2
            y: -height / 3
            height: 16
            width: Math.max(height, implicitWidth)
            leftPadding: 4
            rightPadding: 4
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: viewModel.badgeText
            color: "white"
            font.pixelSize: 10
            font.bold: true
            background: Rectangle {
                radius: height / 2
                color: viewModel.badgeColor
            }
        }
    }

    onClicked: {
        dialog.texts = viewModel.dialogTexts();
        dialog.open();
    }

    AppDialog {
        id: dialog
        objectName: "syncStatusDialog"
        property var texts: ({})
        readonly property var failedLines: texts.failedLines !== undefined ? texts.failedLines : []

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360 + leftPadding + rightPadding, parent ? parent.width - 32 : 400)
        modal: true
        title: "Sync Status"

        contentItem: ColumnLayout {
            spacing: 12

            AppLabel {
                objectName: "syncStatusConnection"
                Layout.fillWidth: true
                text: dialog.texts.connection !== undefined ? dialog.texts.connection : ""
                wrapMode: Text.WordWrap
            }
            AppLabel {
                objectName: "syncStatusPending"
                Layout.fillWidth: true
                text: dialog.texts.pending !== undefined ? dialog.texts.pending : ""
                wrapMode: Text.WordWrap
            }
            AppLabel {
                objectName: "syncStatusRunFailure"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.texts.runFailure !== undefined ? dialog.texts.runFailure : ""
                wrapMode: Text.WordWrap
                color: AppTheme.error
            }
            AppLabel {
                objectName: "syncStatusClockWarning"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.texts.clockWarning !== undefined ? dialog.texts.clockWarning : ""
                wrapMode: Text.WordWrap
            }
            AppLabel {
                objectName: "syncStatusFailedHeading"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.texts.failedHeading !== undefined ? dialog.texts.failedHeading : ""
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.bold: true
            }
            ListView {
                objectName: "syncStatusFailedList"
                Layout.fillWidth: true
                visible: count > 0
                Layout.preferredHeight: Math.min(contentHeight, 180)
                clip: true
                model: dialog.failedLines
                delegate: AppLabel {
                    required property string modelData
                    width: ListView.view.width
                    text: modelData
                    wrapMode: Text.WordWrap
                }
                ScrollBar.vertical: ScrollBar {}
            }
        }

        footer: DialogButtonBox {
            Button {
                objectName: "syncStatusClose"
                text: "Close"
                flat: true
                Material.foreground: AppTheme.primary
                onClicked: dialog.close()
            }
            Button {
                objectName: "syncStatusSyncNow"
                text: "Sync Now"
                flat: true
                Material.foreground: AppTheme.primary
                enabled: dialog.texts.canSyncNow === true
                onClicked: {
                    viewModel.syncNow();
                    dialog.close();
                }
            }
        }
    }
}
