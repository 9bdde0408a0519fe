import QtQuick

// Makes a routed page's screen, framed or plain; the screen reads its route through the loader.
Loader {
    property var routePage
}
