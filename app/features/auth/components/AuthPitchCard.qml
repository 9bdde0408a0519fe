import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovira.Auth
import Tovira.Theme

// A translucent white box with a shield icon and the pitch, its highlight in bold amber.
Rectangle {
    id: card
    property string pitch
    property string highlight

    implicitHeight: row.implicitHeight + 28
    radius: 16
    color: AppTheme.withOpacity("white", 0.14)
    border.color: AppTheme.withOpacity("white", 0.22)

    PitchText {
        id: pitchText
        pitch: card.pitch
        highlight: card.highlight
    }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 14 }
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignTop
            name: "verified_user"
            color: "white"
            size: 22
        }
        // Our own static pitch with one bold phrase: the one label drawn as styled text.
        Label {
            objectName: "pitchText"
            Layout.fillWidth: true
            text: pitchText.richText
            textFormat: Text.StyledText
            color: "white"
            wrapMode: Text.WordWrap
            lineHeight: 1.3
            font.pixelSize: 14
        }
    }
}
