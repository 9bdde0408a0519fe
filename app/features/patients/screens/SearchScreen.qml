import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Patients
import Tovira.App
import Tovira.Theme

// The page of "/patients/search": a debounced search field over the clinic's patients.
Page {
    id: screen
    objectName: "searchScreen"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var results: view.results

    PatientSearchView {
        id: view
        objectName: "patientSearchView"
        container: AppServices.container
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientAppBar {
        title: "Search Patients"
        onBackClicked: view.back()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        AppTextField {
            id: searchField
            objectName: "patientSearchField"
            Layout.fillWidth: true
            hint: "Search by name, mobile, patient ID or CNIC"
            prefixIcon: "search"
            text: view.text
            onTextChanged: view.text = text
            suffix: ToolButton {
                objectName: "patientSearchClear"
                visible: searchField.text.length > 0
                width: 36
                height: 36
                contentItem: AppIcon { name: "clear"; size: 20; color: AppTheme.textSecondary(screen.dark) }
                onClicked: view.clear()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "patientSearchSpinner"
                anchors.centerIn: parent
                visible: screen.results.loading
                running: visible
            }
            AppLabel {
                objectName: "patientSearchFailure"
                anchors.centerIn: parent
                width: parent.width
                visible: !screen.results.loading && screen.results.errorMessage.length > 0
                text: screen.results.errorMessage
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: AppTheme.theme(screen.dark).textPrimary
                font.pixelSize: 14
            }
            EmptyState {
                objectName: "patientSearchEmpty"
                anchors.fill: parent
                visible: !screen.results.loading && screen.results.errorMessage.length === 0
                         && screen.results.count === 0
                message: view.emptyMessage
                actionLabel: view.offersRegistration ? "Register Patient" : ""
                action: view.offersRegistration ? function() { view.openRegistration() } : null
            }
            PatientSearchList {
                id: list
                objectName: "patientSearchList"
                anchors.fill: parent
                visible: !screen.results.loading && screen.results.errorMessage.length === 0
                         && screen.results.count > 0
                clip: true
                spacing: 8
                model: screen.results
                onPatientChosen: (row) => view.openPatient(row)
                delegate: ItemDelegate {
                    id: card
                    required property int index
                    required property string fullName
                    required property string initial
                    required property string subtitle
                    readonly property bool dark: Material.theme === Material.Dark
                    objectName: "patientCard" + card.index
                    width: ListView.view ? ListView.view.width : 0
                    implicitHeight: 72
                    onClicked: (card.ListView.view as PatientSearchList).patientChosen(card.index)
                    background: Rectangle {
                        radius: 12
                        color: AppTheme.cardBackground(card.dark)
                        border.color: AppTheme.borderColor(card.dark)
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: AppTheme.primarySoftOf(card.dark)
                            AppLabel {
                                anchors.centerIn: parent
                                text: card.initial
                                color: AppTheme.primary
                                font.pixelSize: 16
                                font.weight: Font.Bold
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppLabel {
                                objectName: "patientCardTitle"
                                Layout.fillWidth: true
                                text: card.fullName
                                elide: Text.ElideRight
                                // Names in Urdu read from the start too, next to their initial.
                                horizontalAlignment: Text.AlignLeft
                                color: AppTheme.theme(card.dark).textPrimary
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                            AppLabel {
                                objectName: "patientCardSubtitle"
                                Layout.fillWidth: true
                                text: card.subtitle
                                elide: Text.ElideRight
                                color: AppTheme.textSecondary(card.dark)
                                font.pixelSize: 13
                            }
                        }
                        AppIcon { name: "chevron_right"; size: 22; color: AppTheme.textSecondary(card.dark) }
                    }
                }
            }
        }
    }
}
