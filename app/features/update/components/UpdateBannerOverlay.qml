import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tovira.Update
import Tovira.Theme

// Sits above the page stack: a one-line violet banner when a newer version is published and
// not dismissed, then the child (the page stack), which fills the remaining height.
// Set `container` to the application's provider container; children given to the overlay
// are its child and are made to fill their area.
Item {
    id: overlay
    objectName: "updateBannerOverlay"

    property alias container: viewModel.container
    readonly property UpdateBannerViewModel banner: viewModel
    default property alias content: childArea.data

    UpdateBannerViewModel {
        id: viewModel
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "updateBanner"
            Layout.fillWidth: true
            visible: viewModel.shown
            implicitHeight: bannerRow.implicitHeight + 8
            color: AppTheme.primary

            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 4
                spacing: 12

                AppIcon {
                    name: "system_update"
                    color: "white"
                    size: 20
                }
                AppLabel {
                    objectName: "updateBannerText"
                    Layout.fillWidth: true
                    text: viewModel.message
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Button {
                    objectName: "updateBannerDownload"
                    text: "Download"
                    flat: true
                    Material.foreground: "white"
                    onClicked: viewModel.openDownload()
                }
                ToolButton {
                    objectName: "updateBannerDismiss"
                    Material.foreground: "white"
                    contentItem: AppIcon {
                        name: "close"
                        color: "white"
                        size: 20
                    }
                    ToolTip.visible: hovered
                    ToolTip.text: "Dismiss"
                    onClicked: viewModel.dismiss()
                }
            }
        }

        Item {
            id: childArea
            objectName: "updateBannerContent"
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The child takes the whole area, whatever it was given.
            onChildrenChanged: {
                for (let i = 0; i < children.length; ++i)
                    children[i].anchors.fill = childArea;
            }
        }
    }
}
