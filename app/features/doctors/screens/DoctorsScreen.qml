import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Doctors
import Tovira.App
import Tovira.Theme

// The page of "/doctors": counts, the clinic's doctors, add/edit and disable/enable.
Page {
    id: page
    objectName: "doctorsScreen"
    readonly property bool dark: Material.theme === Material.Dark

    DoctorsView {
        id: view
        container: AppServices.container
        onDialogRequested: doctorDialog.open()
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "doctorsBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                onClicked: view.back()
            }
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "Doctors"
                font: AppTheme.theme(page.dark).titleLarge
                color: AppTheme.theme(page.dark).appBarText
            }
        }
    }

    BusyIndicator {
        objectName: "doctorsLoading"
        anchors.centerIn: parent
        visible: view.loading
        running: visible
        Material.accent: AppTheme.primary
    }
    AppLabel {
        objectName: "doctorsFailure"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: view.failureText.length > 0
        text: view.failureText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: AppTheme.textSecondary(page.dark)
        font.pixelSize: 14
    }

    DoctorList {
        id: list
        objectName: "doctorsList"
        anchors.fill: parent
        anchors.margins: 16
        visible: !view.loading && view.failureText.length === 0
        pageView: view
        model: view.doctors
        spacing: 8
        onRefreshRequested: view.refresh()

        header: ColumnLayout {
            id: listHeader
            readonly property DoctorsView view: (ListView.view as DoctorList).pageView
            width: ListView.view.width
            spacing: 16
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: [
                        { label: "Total Doctors", value: listHeader.view.total, tone: AppTheme.primary, name: "doctorsTotal" },
                        { label: "Active", value: listHeader.view.active, tone: AppTheme.success, name: "doctorsActive" },
                        { label: "Disabled", value: listHeader.view.disabled, tone: AppTheme.warning, name: "doctorsDisabled" }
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
                            AppIcon { name: "medical_services"; size: 22; color: stat.modelData.tone }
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
                objectName: "addDoctorButton"
                Layout.fillWidth: true
                text: "Add Doctor"
                iconName: "person_add"
                onClicked: listHeader.view.openAdd()
            }
            SectionHeader { Layout.fillWidth: true; title: "All Doctors" }
            EmptyState {
                objectName: "doctorsEmpty"
                Layout.fillWidth: true
                visible: listHeader.ListView.view.count === 0
                message: "No doctors yet. Add one to get started."
                actionLabel: "Add Doctor"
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
            readonly property DoctorsView view: (ListView.view as DoctorList).pageView
            objectName: "doctorCard"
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
                AppIcon { name: "medical_services"; size: 24; color: card.isActive ? AppTheme.primary : AppTheme.disabledIcon }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppLabel {
                        objectName: "doctorTitle"
                        Layout.fillWidth: true
                        text: card.displayName
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: card.isActive ? AppTheme.theme(card.dark).textPrimary : AppTheme.disabledText
                    }
                    AppLabel {
                        objectName: "doctorSubtitle"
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
                    StatusChip { objectName: "doctorStatus"; status: card.isActive ? "active" : "disabled" }
                    ToolButton {
                        objectName: "doctorEdit"
                        ToolTip.text: "Edit"
                        ToolTip.visible: hovered
                        contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.textSecondary(card.dark) }
                        onClicked: card.view.openEdit(card.index)
                    }
                    ToolButton {
                        objectName: "doctorToggle"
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
        id: doctorDialog
        objectName: "doctorDialog"
        readonly property DoctorDialogForm form: view.dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, parent ? parent.width - 32 : 480)
        height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
        modal: true
        title: form.title
        closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: form.shown = false
        Connections {
            target: view.dialog
            function onCloseRequested() { doctorDialog.close() }
        }

        contentItem: ScrollView {
            clip: true
            contentWidth: availableWidth
            ColumnLayout {
                width: parent.width
                spacing: 10
                AppTextField {
                    objectName: "doctorFullName"
                    Layout.fillWidth: true
                    label: "Full name *"
                    text: doctorDialog.form.fullName
                    errorText: doctorDialog.form.nameError
                    onTextChanged: doctorDialog.form.fullName = text
                }
                AppTextField {
                    objectName: "doctorSpecialization"
                    Layout.fillWidth: true
                    label: "Specialization"
                    text: doctorDialog.form.specialization
                    onTextChanged: doctorDialog.form.specialization = text
                }
                AppTextField {
                    objectName: "doctorQualification"
                    Layout.fillWidth: true
                    label: "Qualification (e.g. MBBS)"
                    text: doctorDialog.form.qualification
                    onTextChanged: doctorDialog.form.qualification = text
                }
                AppTextField {
                    objectName: "doctorPhone"
                    Layout.fillWidth: true
                    label: "Phone"
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                    text: doctorDialog.form.phone
                    onTextChanged: doctorDialog.form.phone = text
                }
                AppTextField {
                    objectName: "doctorEmail"
                    Layout.fillWidth: true
                    label: "Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: doctorDialog.form.email
                    onTextChanged: doctorDialog.form.email = text
                }
                AppLabel {
                    objectName: "doctorDialogError"
                    Layout.fillWidth: true
                    visible: doctorDialog.form.errorText.length > 0
                    text: doctorDialog.form.errorText
                    color: AppTheme.error
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "doctorDialogCancel"
                text: "Cancel"
                flat: true
                enabled: !doctorDialog.form.saving
                onClicked: doctorDialog.close()
            }
            Button {
                objectName: "doctorDialogSave"
                text: doctorDialog.form.saving ? "" : "Save"
                flat: true
                enabled: !doctorDialog.form.saving
                onClicked: doctorDialog.form.save()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: doctorDialog.form.saving
                    running: visible
                }
            }
        }
    }
}
