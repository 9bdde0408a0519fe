import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Pharmacy
import Tovira.App
import Tovira.Theme
import Tovira.Visits

// The page of "/pharmacy/dispense": one catalogue medicine dispensed at the counter, and the
// clinic's recent dispensings below.
Page {
    id: screen
    objectName: "pharmacyDispenseScreen"
    readonly property bool dark: Material.theme === Material.Dark
    // The page fills its place; its size does not follow the scrolled content.
    contentWidth: 0
    contentHeight: 0

    PharmacyDispenseForm {
        id: form
        objectName: "pharmacyDispenseForm"
        container: AppServices.container
    }

    background: Rectangle { color: AppTheme.theme(screen.dark).pageBackground }
    header: PatientCareAppBar { title: "Pharmacy — Dispense Medicine"; fallback: "/dashboard" }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + 32

        ColumnLayout {
            id: column
            width: Math.min(700, scroll.availableWidth - 32)
            x: (scroll.availableWidth - width) / 2
            y: 16
            spacing: 16

            CareCard {
                Layout.fillWidth: true
                AppLabel {
                    text: "Search Medicine"
                    color: AppTheme.theme(screen.dark).textPrimary
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                AppTextField {
                    objectName: "pharmacySearch"
                    Layout.fillWidth: true
                    label: "Medicine name"
                    prefixIcon: "search"
                    text: form.searchText
                    onTextChanged: form.searchText = text
                }
                ProgressBar {
                    Layout.fillWidth: true
                    visible: form.results.loading
                    indeterminate: true
                }
                AppLabel {
                    objectName: "pharmacySearchMessage"
                    Layout.fillWidth: true
                    visible: form.searchMessage.length > 0
                    text: form.searchMessage
                    wrapMode: Text.WordWrap
                    color: form.searchFailed ? AppTheme.error : AppTheme.textSecondary(screen.dark)
                }
                MedicineResultList {
                    objectName: "pharmacyResults"
                    form: form
                    Layout.fillWidth: true
                    Layout.preferredHeight: 140
                    visible: form.results.errorMessage.length === 0 && form.results.count > 0
                    clip: true
                    model: form.results
                    delegate: ItemDelegate {
                        id: entry
                        required property int index
                        required property string id
                        required property string displayName
                        required property string stockLine
                        required property bool lowStock
                        readonly property bool dark: Material.theme === Material.Dark
                        readonly property PharmacyDispenseForm form: (ListView.view as MedicineResultList).form
                        readonly property bool chosen: entry.form !== null && entry.form.selectedMedicineId === entry.id
                        objectName: "pharmacyResult" + index
                        width: ListView.view.width
                        highlighted: chosen
                        onClicked: entry.form.selectMedicine(entry.index)
                        contentItem: ColumnLayout {
                            spacing: 2
                            AppLabel {
                                Layout.fillWidth: true
                                text: entry.displayName
                                elide: Text.ElideRight
                                color: AppTheme.theme(entry.dark).textPrimary
                                font.pixelSize: 14
                            }
                            AppLabel {
                                objectName: "pharmacyResultStock" + entry.index
                                Layout.fillWidth: true
                                text: entry.stockLine
                                color: entry.lowStock ? AppTheme.warning : AppTheme.textSecondary(entry.dark)
                                font.pixelSize: 12
                            }
                        }
                        background: Rectangle {
                            radius: 10
                            color: entry.chosen ? AppTheme.primarySoftOf(entry.dark) : "transparent"
                        }
                    }
                }
                // Its room is kept while nothing is chosen: appearing under a choice, it would move
                // the quantity field and the button out from under the pointer.
                Rectangle {
                    objectName: "pharmacySelectedBox"
                    Layout.fillWidth: true
                    opacity: form.selectedText.length > 0 ? 1 : 0
                    implicitHeight: selectedRow.implicitHeight + 20
                    radius: 10
                    color: AppTheme.primarySoftOf(screen.dark)
                    RowLayout {
                        id: selectedRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                        spacing: 10
                        AppIcon { name: "medication"; size: 20; color: AppTheme.primary }
                        AppLabel {
                            objectName: "pharmacySelected"
                            Layout.fillWidth: true
                            text: form.selectedText
                            // One line always, so that a long name does not move what follows.
                            elide: Text.ElideRight
                            color: AppTheme.theme(screen.dark).textPrimary
                        }
                    }
                }
                AppTextField {
                    objectName: "pharmacyQuantity"
                    Layout.fillWidth: true
                    label: "Quantity to dispense"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: form.quantityText
                    onTextChanged: form.quantityText = text
                }
                AppLabel {
                    objectName: "pharmacyError"
                    Layout.fillWidth: true
                    visible: form.errorText.length > 0
                    text: form.errorText
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                }
                BusyButton {
                    objectName: "pharmacyDispense"
                    Layout.fillWidth: true
                    text: "Dispense"
                    iconName: "local_pharmacy"
                    busy: form.busy
                    onClicked: form.dispense()
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                title: "Recent Dispenses"
            }
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: form.recent.loading && form.recent.count === 0
                running: visible
            }
            AppLabel {
                objectName: "pharmacyRecentError"
                Layout.fillWidth: true
                visible: form.recentFailure.length > 0
                text: form.recentFailure
                wrapMode: Text.WordWrap
                color: AppTheme.error
            }
            EmptyState {
                objectName: "pharmacyRecentEmpty"
                Layout.fillWidth: true
                visible: !form.recent.loading && form.recent.errorMessage.length === 0 && form.recent.count === 0
                message: "No dispenses recorded yet."
            }
            // The recent cards sit closer to each other than the page's sections.
            ColumnLayout {
                objectName: "pharmacyRecentList"
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: form.recent
                    CareCard {
                        id: dispenseCard
                        required property int index
                        required property string medicineName
                        required property var quantity
                        required property string dispensedAtText
                        readonly property bool dark: Material.theme === Material.Dark
                        Layout.fillWidth: true
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            AppIcon { name: "local_pharmacy"; size: 22; color: AppTheme.primary }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppLabel {
                                    objectName: "pharmacyRecentName" + dispenseCard.index
                                    Layout.fillWidth: true
                                    text: dispenseCard.medicineName
                                    elide: Text.ElideRight
                                    color: AppTheme.theme(dispenseCard.dark).textPrimary
                                }
                                AppLabel {
                                    Layout.fillWidth: true
                                    text: dispenseCard.dispensedAtText
                                    color: AppTheme.textSecondary(dispenseCard.dark)
                                    font.pixelSize: 12
                                }
                            }
                            AppLabel {
                                text: "× " + dispenseCard.quantity
                                color: AppTheme.theme(dispenseCard.dark).textPrimary
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
            }
        }
    }
}
