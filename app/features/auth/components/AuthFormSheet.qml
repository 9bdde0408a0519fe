import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Auth
import Tovira.Theme

// The card that holds the page's form under its title, with the feature strip, the security
// note and the maker's footer below it.
Item {
    id: sheet
    property string title
    property string subtitle
    default property alias form: formSlot.data
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: column.implicitHeight + 56

    // A soft shadow: a few widening, fading outlines under the card.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            readonly property bool dark: Material.theme === Material.Dark
            // The card fills the sheet, so the outlines follow the sheet (this one's parent).
            anchors.fill: parent
            anchors.margins: -(index + 1) * 2
            anchors.topMargin: 6
            radius: 24 + (index + 1) * 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(0.2, 0.15, 0.45, dark ? 0.10 - index * 0.02 : 0.05 - index * 0.01)
        }
    }
    Rectangle {
        id: card
        anchors.fill: parent
        radius: 24
        color: AppTheme.cardBackground(sheet.dark)
        border.color: AppTheme.borderColor(sheet.dark)
        border.width: sheet.dark ? 1 : 0
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 28 }
        spacing: 18

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 56
                height: 56
                radius: 28
                color: AppTheme.primarySoftOf(sheet.dark)
                AppIcon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 28
                    color: AppTheme.primary
                }
            }
            AppLabel {
                objectName: "formSheetTitle"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                text: sheet.title
                color: AppTheme.theme(sheet.dark).textPrimary
                font.pixelSize: 24
                font.weight: Font.Bold
                font.letterSpacing: -0.3
            }
            AppLabel {
                objectName: "formSheetSubtitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: sheet.subtitle
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary(sheet.dark)
                font.pixelSize: 14
            }
        }

        ColumnLayout {
            id: formSlot
            Layout.fillWidth: true
        }

        AuthFeatureStrip {
            Layout.fillWidth: true
            Layout.topMargin: 4
        }
        AuthSecurityNote {
            Layout.fillWidth: true
        }
        AppLabel {
            objectName: "formSheetFooter"
            Layout.alignment: Qt.AlignHCenter
            text: "Vornel Soft" + "  •  " + "www.vornelsoft.com"
            color: AppTheme.textSecondary(sheet.dark)
            font.pixelSize: 11
        }
    }
}
