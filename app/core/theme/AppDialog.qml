import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira

// The theme's dialog: Material's, flat like the theme's cards and over the theme's dim layer.
// Material's shadow is drawn through a layer that some GL drivers (Mesa's software one under
// Xvfb) leave empty, which showed the page through the dialog's body.
Dialog {
    id: control

    background: Rectangle {
        radius: 2
        color: control.Material.dialogColor
    }
    Overlay.modal: DimLayer {}
    Overlay.modeless: DimLayer {}
}
