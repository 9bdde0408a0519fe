import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Auth
import Tovira.Theme

// The frame of the sign-in and sign-up pages. From 900 logical pixels up: the hero (5 parts)
// beside a scrolling pane (6 parts) that centres the form sheet at up to 440 wide. Narrower:
// one scrolling column, the compact hero with its wave, then the sheet overlapping it by 24.
Item {
    id: layout
    property string pitch
    property string highlight
    property string title
    property string subtitle
    default property alias form: sheet.form
    readonly property bool wide: width >= AppTheme.wideLayoutMinWidth
    readonly property bool dark: Material.theme === Material.Dark

    Rectangle {
        anchors.fill: parent
        color: AppTheme.theme(layout.dark).pageBackground
    }

    // Wide form.
    RowLayout {
        objectName: "authLayoutWide"
        anchors.fill: parent
        visible: layout.wide
        spacing: 0

        AuthHero {
            Layout.fillHeight: true
            Layout.preferredWidth: layout.width * 5 / 11
            pitch: layout.pitch
            highlight: layout.highlight
            compact: false
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.fillWidth: true
            color: AppTheme.cardBackground(layout.dark)

            Flickable {
                id: wideScroll
                anchors.fill: parent
                anchors.leftMargin: 32
                anchors.rightMargin: 32
                contentWidth: width
                contentHeight: Math.max(height, wideSlot.implicitHeight + 56)
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Item {
                    id: wideSlot
                    width: Math.min(440, wideScroll.width)
                    implicitHeight: layout.wide ? sheet.implicitHeight : 0
                    height: implicitHeight
                    x: (wideScroll.width - width) / 2
                    y: Math.max(28, (wideScroll.contentHeight - height) / 2)
                }
            }
        }
    }

    // Compact form.
    Flickable {
        id: compactScroll
        objectName: "authLayoutCompact"
        anchors.fill: parent
        visible: !layout.wide
        contentWidth: width
        contentHeight: compactHero.height - 24 + compactSlot.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        AuthHero {
            id: compactHero
            width: compactScroll.width
            height: implicitHeight
            pitch: layout.pitch
            highlight: layout.highlight
            compact: true
        }
        Item {
            id: compactSlot
            x: 18
            y: compactHero.height - 24
            width: compactScroll.width - 36
            height: layout.wide ? 0 : sheet.implicitHeight
        }
    }

    AuthFormSheet {
        id: sheet
        objectName: "authFormSheet"
        parent: layout.wide ? wideSlot : compactSlot
        width: parent.width
        height: implicitHeight
        title: layout.title
        subtitle: layout.subtitle
    }
}
