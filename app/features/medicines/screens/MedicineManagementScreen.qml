import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Medicines
import Tovira.App
import Tovira.Theme

// The page of "/medicines": counts, the catalogue with stock marks, add/edit and disable/enable.
Page {
    id: page
    objectName: "medicineManagementScreen"
    readonly property bool dark: Material.theme === Material.Dark

    MedicineManagementView {
        id: view
        container: AppServices.container
        onDialogRequested: medicineDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "medicinesBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                onClicked: view.back()
            }
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "Medicines Management"
                font: AppTheme.theme(page.dark).titleLarge
                color: AppTheme.theme(page.dark).appBarText
            }
        }
    }

    BusyIndicator {
        objectName: "medicinesLoading"
        anchors.centerIn: parent
        visible: view.loading
        running: visible
        Material.accent: AppTheme.primary
    }
    AppLabel {
        objectName: "medicinesFailure"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.failureText.length > 0
        text: view.failureText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: AppTheme.textSecondary(page.dark)
        font.pixelSize: 14
    }

    MedicineList {
        id: list
        objectName: "medicinesList"
        anchors.fill: parent
        anchors.margins: 16
        visible: !view.loading && view.failureText.length === 0
        pageView: view
        model: view.medicines
        spacing: 8
        onRefreshRequested: view.refresh()

        header: ColumnLayout {
            id: listHeader
            readonly property MedicineManagementView view: (ListView.view as MedicineList).pageView
            width: ListView.view.width
            spacing: 16
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: [
                        { label: "Total Medicines", value: listHeader.view.total, tone: AppTheme.primary, name: "medicinesTotal" },
                        { label: "Active", value: listHeader.view.active, tone: AppTheme.success, name: "medicinesActive" },
                        { label: "Disabled", value: listHeader.view.disabled, tone: AppTheme.warning, name: "medicinesDisabled" }
                    ]
                    delegate: Rectangle {
                        id: stat
                        required property var modelData
                        readonly property bool dark: Material.theme === Material.Dark
                        objectName: stat.modelData.name
                        readonly property string value: String(stat.modelData.value)
                        width: 170
                        height: 96
                        radius: 12
                        color: AppTheme.cardBackground(stat.dark)
                        border.color: AppTheme.borderColor(stat.dark)
                        Column {
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 4
                            AppIcon { name: "inventory_2"; size: 22; color: stat.modelData.tone }
                            AppLabel {
                                text: stat.modelData.value
                                font.pixelSize: 22
                                font.weight: Font.Bold
                                color: AppTheme.theme(stat.dark).textPrimary
                            }
                            AppLabel {
                                text: stat.modelData.label
                                font.pixelSize: 12
                                color: AppTheme.textSecondary(stat.dark)
                            }
                        }
                    }
                }
            }
            AppButton {
                objectName: "addMedicineButton"
                Layout.fillWidth: true
                text: "Add Medicine"
                iconName: "medication"
                onClicked: listHeader.view.openAdd()
            }
            SectionHeader { Layout.fillWidth: true; title: "All Medicines" }
            EmptyState {
                objectName: "medicinesEmpty"
                Layout.fillWidth: true
                visible: listHeader.ListView.view.count === 0
                message: "No medicines yet. Add one to get started."
                actionLabel: "Add Medicine"
                action: function() { listHeader.view.openAdd() }
            }
            Item { height: 4 }
        }

        delegate: Rectangle {
            id: card
            required property int index
            required property string displayName
            required property string subtitle
            required property bool isActive
            readonly property bool dark: Material.theme === Material.Dark
            readonly property MedicineManagementView view: (ListView.view as MedicineList).pageView
            required property bool lowStock
            objectName: "medicineCard"
            width: ListView.view.width
            height: Math.max(64, cardRow.implicitHeight + 20)
            radius: 12
            color: AppTheme.cardBackground(card.dark)
            border.color: AppTheme.borderColor(card.dark)
            RowLayout {
                id: cardRow
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 8
                spacing: 12
                AppIcon { name: "medication"; size: 24; color: card.isActive ? AppTheme.primary : AppTheme.disabledIcon }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppLabel {
                        objectName: "medicineTitle"
                        Layout.fillWidth: true
                        text: card.displayName
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: card.isActive ? AppTheme.theme(card.dark).textPrimary : AppTheme.disabledText
                    }
                    AppLabel {
                        objectName: "medicineSubtitle"
                        Layout.fillWidth: true
                        text: card.subtitle
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(card.dark)
                    }
                }
                Flow {
                    Layout.preferredWidth: Math.min(implicitWidth, card.width / 2)
                    spacing: 6
                    StatusChip { objectName: "medicineLowStock"; visible: card.lowStock; status: "low_stock" }
                    StatusChip { objectName: "medicineStatus"; status: card.isActive ? "active" : "disabled" }
                    ToolButton {
                        objectName: "medicineEdit"
                        ToolTip.text: "Edit"
                        ToolTip.visible: hovered
                        contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.textSecondary(card.dark) }
                        onClicked: card.view.openEdit(card.index)
                    }
                    ToolButton {
                        objectName: "medicineToggle"
                        ToolTip.text: card.isActive ? "Disable" : "Enable"
                        ToolTip.visible: hovered
                        contentItem: AppIcon {
                            name: card.isActive ? "visibility_off" : "visibility"
                            size: 20
                            color: AppTheme.textSecondary(card.dark)
                        }
                        onClicked: card.view.confirmToggleActive(card.index)
                    }
                }
            }
        }
    }

    AppDialog {
        id: medicineDialog
        objectName: "medicineDialog"
        readonly property MedicineDialogForm form: view.dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 32 : 480)
        height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
        modal: true
        title: form.title
        // Holds typed data: only its buttons or Escape close it.
        closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
        onClosed: form.shown = false
        Connections {
            target: view.dialog
            function onCloseRequested() { medicineDialog.close() }
        }

        contentItem: ScrollView {
            clip: true
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 10
                AppTextField {
                    objectName: "medicineName"
                    Layout.fillWidth: true
                    label: "Medicine name *"
                    text: medicineDialog.form.name
                    errorText: medicineDialog.form.nameError
                    onTextChanged: medicineDialog.form.name = text
                }
                AppTextField {
                    objectName: "medicineGenericName"
                    Layout.fillWidth: true
                    label: "Generic name"
                    text: medicineDialog.form.genericName
                    onTextChanged: medicineDialog.form.genericName = text
                }
                AppTextField {
                    objectName: "medicineStrength"
                    Layout.fillWidth: true
                    label: "Strength (e.g. 500mg)"
                    text: medicineDialog.form.strength
                    onTextChanged: medicineDialog.form.strength = text
                }
                AppTextField {
                    objectName: "medicineDosageForm"
                    Layout.fillWidth: true
                    label: "Dosage form (Tablet, Syrup, ...)"
                    text: medicineDialog.form.dosageForm
                    onTextChanged: medicineDialog.form.dosageForm = text
                }
                AppTextField {
                    objectName: "medicineManufacturer"
                    Layout.fillWidth: true
                    label: "Manufacturer"
                    text: medicineDialog.form.manufacturer
                    onTextChanged: medicineDialog.form.manufacturer = text
                }
                AppTextArea {
                    objectName: "medicineInstructions"
                    Layout.fillWidth: true
                    label: "Default instructions"
                    text: medicineDialog.form.instructions
                    onTextChanged: medicineDialog.form.instructions = text
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    AppTextField {
                        objectName: "medicineStock"
                        Layout.fillWidth: true
                        label: "Stock quantity"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: medicineDialog.form.stock
                        onTextChanged: medicineDialog.form.stock = text
                    }
                    AppTextField {
                        objectName: "medicineUnit"
                        Layout.fillWidth: true
                        label: "Unit (tablets, ml, …)"
                        text: medicineDialog.form.unit
                        onTextChanged: medicineDialog.form.unit = text
                    }
                }
                AppTextField {
                    objectName: "medicineThreshold"
                    Layout.fillWidth: true
                    label: "Low stock alert threshold (optional)"
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: medicineDialog.form.threshold
                    onTextChanged: medicineDialog.form.threshold = text
                }
                AppLabel {
                    objectName: "medicineDialogError"
                    Layout.fillWidth: true
                    visible: medicineDialog.form.errorText.length > 0
                    text: medicineDialog.form.errorText
                    // A bare `text` here would read the signal's undeclared parameter.
                    onTextChanged: if (this.text.length > 0) ScrollReveal.reveal(this)
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "medicineDialogCancel"
                text: "Cancel"
                flat: true
                enabled: !medicineDialog.form.saving
                onClicked: medicineDialog.close()
            }
            Button {
                objectName: "medicineDialogSave"
                text: medicineDialog.form.saving ? "" : "Save"
                flat: true
                enabled: !medicineDialog.form.saving
                onClicked: medicineDialog.form.save()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: medicineDialog.form.saving
                    running: visible
                }
            }
        }
    }
}
