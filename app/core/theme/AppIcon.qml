import QtQuick
import Tovira.Theme

// A Material icon glyph, named by its ligature ("person", "lock", ...).
Text {
    property string name
    property real size: 20

    text: name
    textFormat: Text.PlainText
    font.family: AppTheme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
