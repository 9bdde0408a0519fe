import QtQuick
import QtQuick.Controls
import Tovira.Theme

// A pill whose colour carries the meaning of a record's status.
Rectangle {
    id: chip
    property string status
    readonly property color tone: AppTheme.statusColor(status)
    readonly property string label: AppTheme.statusLabel(status)

    implicitWidth: labelText.implicitWidth + 20
    implicitHeight: labelText.implicitHeight + 8
    radius: height / 2
    color: AppTheme.withOpacity(tone, 0.12)

    AppLabel {
        id: labelText
        objectName: "statusChipLabel"
        anchors.centerIn: parent
        text: chip.label
        color: chip.tone
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
