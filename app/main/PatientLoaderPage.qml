import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.App
import Tovira.Theme

// A patient page reached by its path alone: a progress indicator while the patient loads,
// then the page (through patientLoaded), or the failure with a way back.
Page {
    id: page
    objectName: "patientLoaderPage"
    required property string patientId
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var patientLoader: AppServices.patientLoader(patientId)
    readonly property bool failed: patientLoader !== null && patientLoader.isFailed

    signal patientLoaded(var patient)

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        visible: page.failed
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        ToolButton {
            objectName: "patientLoaderBack"
            contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
            onClicked: page.patientLoader.back(AppServices.router)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.patientLoader !== null && page.patientLoader.isLoading
        running: visible
    }
    AppLabel {
        objectName: "patientLoaderFailure"
        anchors.centerIn: parent
        visible: page.failed
        text: page.failed ? page.patientLoader.failureText : ""
        font.pixelSize: 14
        color: AppTheme.theme(page.dark).textPrimary
    }

    Connections {
        target: page.patientLoader
        function onChanged() {
            if (page.patientLoader.isLoaded)
                Qt.callLater(page.patientLoaded, page.patientLoader.patient);
        }
    }
    Component.onCompleted: if (patientLoader !== null && patientLoader.isLoaded) Qt.callLater(patientLoaded, patientLoader.patient)
}
