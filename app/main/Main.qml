import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    objectName: "rootWindow"
    width: 1280
    height: 720
    visible: true
    title: "Tovira System"
    Material.theme: Material.Light
    Material.accent: Material.Teal

    Label {
        anchors.centerIn: parent
        text: "Tovira System"
        font.pixelSize: 28
    }
}
