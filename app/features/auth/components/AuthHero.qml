import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tovira.Auth
import Tovira.Theme

// The violet panel with the maker, the product and the pitch. In compact form its lower edge
// is cut to a wave.
Item {
    id: hero
    property string pitch
    property string highlight
    property bool compact: false

    implicitHeight: content.implicitHeight + 44 + (compact ? 56 : 40)

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: hero.width; y2: hero.height
                GradientStop { position: 0; color: AppTheme.brandGradientStart }
                GradientStop { position: 1; color: AppTheme.brandGradientEnd }
            }
            // Wide form: a plain rectangle. Compact form: the wave outline of the lower edge.
            startX: 0; startY: 0
            PathLine { x: 0; y: hero.compact ? hero.height - 36 : hero.height }
            PathQuad {
                controlX: hero.compact ? hero.width * 0.25 : 0
                controlY: hero.height
                x: hero.compact ? hero.width * 0.5 : hero.width * 0.5
                y: hero.compact ? hero.height - 18 : hero.height
            }
            PathQuad {
                controlX: hero.compact ? hero.width * 0.78 : hero.width * 0.75
                controlY: hero.compact ? hero.height - 40 : hero.height
                x: hero.width
                y: hero.compact ? hero.height - 6 : hero.height
            }
            PathLine { x: hero.width; y: 0 }
            PathLine { x: 0; y: 0 }
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.verticalCenter: hero.compact ? undefined : parent.verticalCenter
        anchors.top: hero.compact ? parent.top : undefined
        anchors.topMargin: 44
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64
            height: 64
            radius: 18
            color: "white"
            AppIcon {
                anchors.centerIn: parent
                name: "monitor_heart"
                size: 36
                color: AppTheme.primary
            }
        }
        AppLabel {
            objectName: "heroMaker"
            Layout.alignment: Qt.AlignHCenter
            text: "Vornel Soft"
            color: "white"
            font.pixelSize: hero.compact ? 30 : 38
            font.weight: Font.ExtraBold
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "Tovira System"
            color: AppTheme.withOpacity("white", 0.9)
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        AuthPitchCard {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            Layout.maximumWidth: 460
            Layout.topMargin: 8
            pitch: hero.pitch
            highlight: hero.highlight
        }
    }
}
