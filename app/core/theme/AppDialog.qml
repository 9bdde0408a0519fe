import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.impl
import Tovira.Theme

// The theme's dialog: Material's, flat like the theme's cards and over the theme's dim layer.
// Material's shadow is drawn through a layer that some GL drivers (Mesa's software one under
// Xvfb) leave empty, which showed the page through the dialog's body.
Dialog {
    id: control

    background: Rectangle {
        radius: 2
        color: control.Material.dialogColor
    }
    // Material's title, as plain text: a title can name a patient.
    header: AppLabel {
        text: control.title
        visible: control.title
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
        background: PaddedRectangle {
            radius: 2
            color: control.Material.dialogColor
            bottomPadding: -2
            clip: true
        }
    }
    Overlay.modal: DimLayer {}
    Overlay.modeless: DimLayer {}
}
