import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// A 220-wide card with an accent strip, an icon tile, a value and its label.
Rectangle {
    id: card
    property string iconName
    property string label
    property string value
    readonly property bool dark: Material.theme === Material.Dark

    implicitWidth: 220
    implicitHeight: row.implicitHeight + 32
    radius: 16
    color: AppTheme.cardBackground(dark)
    border.color: AppTheme.borderColor(dark)
    border.width: 1
    clip: true

    Rectangle {
        width: 8
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: AppTheme.primary
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
        anchors.leftMargin: 8 + 16
        anchors.rightMargin: 16
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 10
            color: AppTheme.withOpacity(AppTheme.primary, 0.14)
            AppIcon {
                anchors.centerIn: parent
                name: card.iconName
                size: 20
                color: AppTheme.primary
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                objectName: "statCardValue"
                Layout.fillWidth: true
                text: card.value
                // A figure is never cut: a long one (ten digits of rupees) is drawn smaller to
                // fit the card's width instead.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                color: AppTheme.theme(card.dark).textPrimary
                font.pixelSize: 22
                font.weight: Font.Bold
            }
            AppLabel {
                objectName: "statCardLabel"
                Layout.fillWidth: true
                text: card.label
                elide: Text.ElideRight
                color: AppTheme.textSecondary(card.dark)
                font.pixelSize: 13
            }
        }
    }
}
