import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira.Theme

// A rounded box tinted red with an error icon and the message in red.
Rectangle {
    id: box
    property string message

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: AppTheme.withOpacity(AppTheme.error, 0.10)

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: "error_outline"
            color: AppTheme.error
            size: 20
        }
        AppLabel {
            objectName: "authErrorMessage"
            Layout.fillWidth: true
            text: box.message
            color: AppTheme.error
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
}
