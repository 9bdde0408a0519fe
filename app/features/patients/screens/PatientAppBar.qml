import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// The app bar of the patient pages: a back arrow, the title and optional trailing actions.
ToolBar {
    id: bar
    property string title
    default property alias actions: actionSlot.data
    readonly property bool dark: Material.theme === Material.Dark

    signal backClicked()

    Material.background: AppTheme.theme(bar.dark).surface
    Material.elevation: 0

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        ToolButton {
            objectName: "appBarBack"
            contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(bar.dark).appBarText }
            onClicked: bar.backClicked()
        }
        AppLabel {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            text: bar.title
            elide: Text.ElideRight
            // A title at the start, also a patient's name in Urdu.
            horizontalAlignment: Text.AlignLeft
            font: AppTheme.theme(bar.dark).titleLarge
            color: AppTheme.theme(bar.dark).appBarText
        }
        Row {
            id: actionSlot
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
