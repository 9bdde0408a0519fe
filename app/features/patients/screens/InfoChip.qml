import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A small rounded grey chip showing one detail of a patient.
Rectangle {
    id: chip
    property string text
    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: AppTheme.withOpacity(AppTheme.textSecondary(dark), 0.14)

    AppLabel {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: AppTheme.theme(chip.dark).textPrimary
        font.pixelSize: 12
    }
}
