import QtQuick
import QtQuick.Controls
import Tovira.Theme

// A red box with a failure's text; hidden while there is none.
Rectangle {
    id: box
    property string message

    visible: message.length > 0
    implicitHeight: label.implicitHeight + 24
    radius: 10
    color: AppTheme.withOpacity(AppTheme.error, 0.08)
    border.width: 1
    border.color: AppTheme.withOpacity(AppTheme.error, 0.4)

    AppLabel {
        id: label
        objectName: box.objectName.length > 0 ? box.objectName + "Text" : ""
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        text: box.message
        wrapMode: Text.WordWrap
        color: AppTheme.error
        font.pixelSize: 13
    }
}
