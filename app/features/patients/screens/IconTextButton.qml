import QtQuick
import Tovira.Theme

// The theme's text button at a size of the caller's choosing (the smaller timeline actions).
TextButton {
    property int pixelSize: 14

    font.pixelSize: pixelSize
}
