import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Tovira.Patients
import Tovira.Theme

// The "Visit Timeline" heading of the profile, with the visits' loading, failure or empty state.
ColumnLayout {
    id: heading
    required property ProfileCardRow row
    readonly property PatientProfileView profile: heading.row.cards ? heading.row.cards.profile : null

    spacing: 16
    SectionHeader {
        Layout.fillWidth: true
        Layout.topMargin: 8
        title: "Visit Timeline"
    }
    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: heading.profile !== null && heading.profile.visitsSection.busy
        running: visible
    }
    AppLabel {
        objectName: "visitsFailure"
        Layout.fillWidth: true
        visible: text.length > 0
        text: heading.profile ? heading.profile.visitsSection.failure : ""
        wrapMode: Text.WordWrap
        color: AppTheme.error
        font.pixelSize: 13
    }
    EmptyState {
        objectName: "visitsEmpty"
        Layout.fillWidth: true
        visible: heading.profile !== null && heading.profile.visitsSection.empty
        message: "No visits recorded yet."
    }
}
