import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// A centred message for an empty list, with an optional action button.
Item {
    id: root
    property string message
    property string actionLabel
    // A callable; the button shows only when both it and the label are given.
    property var action: null
    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: 14

        AppLabel {
            objectName: "emptyStateMessage"
            Layout.fillWidth: true
            text: root.message
            color: AppTheme.textSecondary(root.dark)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 14
        }
        AppButton {
            objectName: "emptyStateAction"
            visible: root.actionLabel.length > 0 && typeof root.action === "function"
            Layout.alignment: Qt.AlignHCenter
            Layout.minimumWidth: 160
            Layout.minimumHeight: 44
            text: root.actionLabel
            onClicked: { const act = root.action; act(); }
        }
    }
}
