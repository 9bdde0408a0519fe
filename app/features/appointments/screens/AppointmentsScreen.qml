import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Appointments
import Tovira.App
import Tovira.Theme

// The page of "/appointments": every appointment of the clinic, scheduling, editing,
// cancelling and checking in.
Page {
    id: page
    objectName: "appointmentsScreen"
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var theme: AppTheme.theme(dark)

    // One found patient; a click chooses it.
    component ResultRow: ItemDelegate {
        id: result
        readonly property bool dark: Material.theme === Material.Dark
        required property var model
        required property int index
        required property string fullName
        required property string patientNumber
        required property string mobile
        objectName: "appointmentResult_" + result.index
        width: ListView.view ? ListView.view.width : 0
        highlighted: result.model.id === (ListView.view as AppointmentResultList).dialogForm.selectedId
        padding: 6
        contentItem: Column {
            AppLabel { text: result.fullName; font.pixelSize: 13; color: AppTheme.theme(result.dark).appBarText }
            AppLabel { text: result.patientNumber + " • " + result.mobile; font.pixelSize: 11; color: AppTheme.textSecondary(result.dark) }
        }
        onClicked: (ListView.view as AppointmentResultList).dialogForm.selectResult(result.index)
    }

    // The found patients in their outline; its ids stay out of the dialog's deferred content.
    component ResultBox: Rectangle {
        id: box
        property AppointmentDialogForm form
        readonly property bool dark: Material.theme === Material.Dark
        // At no height while nothing is found, not hidden: a list kept hidden until its rows come
        // may not lay them out at all.
        visible: box.form !== null && !box.form.editing
        implicitHeight: resultList.count > 0 ? resultList.implicitHeight + 2 : 0
        radius: 8
        color: "transparent"
        border.width: resultList.count > 0 ? 1 : 0
        border.color: AppTheme.borderColor(box.dark)
        AppointmentResultList {
            id: resultList
            dialogForm: box.form
            x: 1; y: 1
            width: parent.width - 2
            height: implicitHeight
            model: box.form ? box.form.results : null
            delegate: ResultRow {}
        }
    }

    AppointmentsView {
        id: view
        objectName: "appointmentsView"
        container: AppServices.container
        profile: AppServices.auth ? AppServices.auth.profile : ({})
    }

    AppointmentDialogForm {
        id: form
        objectName: "appointmentDialogForm"
        container: AppServices.container
        onReady: appointmentDialog.open()
        onSaved: (message) => {
            appointmentDialog.close();
            AppServices.snackBar.show(message);
        }
    }

    background: Rectangle { color: page.theme.pageBackground }
    header: ToolBar {
        Material.background: page.theme.surface
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "appointmentsBack"
                contentItem: AppIcon { name: "arrow_back"; size: 22; color: page.theme.appBarText }
                onClicked: view.back()
            }
            AppLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: "Appointments"
                font: page.theme.titleLarge
                color: page.theme.appBarText
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        AppButton {
            objectName: "scheduleAppointmentButton"
            Layout.fillWidth: true
            text: "Schedule Appointment"
            iconName: "event"
            onClicked: form.openNew()
        }
        SectionHeader {
            Layout.fillWidth: true
            title: "All Appointments"
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "appointmentsLoading"
                anchors.centerIn: parent
                visible: view.loading
                running: visible
                Material.accent: AppTheme.primary
            }
            AppLabel {
                objectName: "appointmentsFailure"
                anchors.centerIn: parent
                width: parent.width
                visible: !view.loading && view.failure.length > 0
                text: view.failure
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                // The size it had as a plain text in the platform's default font.
                font.pixelSize: 12
                color: AppTheme.textSecondary(page.dark)
            }
            EmptyState {
                objectName: "appointmentsEmpty"
                anchors.centerIn: parent
                visible: !view.loading && view.failure.length === 0 && list.count === 0
                message: "No appointments scheduled yet."
            }
            AppointmentList {
                id: list
                objectName: "appointmentsList"
                pageView: view
                dialogForm: form
                anchors.fill: parent
                visible: !view.loading && view.failure.length === 0
                model: view.appointments
                spacing: 8
                onRefreshRequested: view.refresh()
                delegate: Rectangle {
                    id: card
                    required property var model
                    required property string patientName
                    required property string subtitle
                    required property string status
                    required property bool checkIn
                    required property bool editable
                    // The page's theme, inherited: a delegate sees no ids outside itself.
                    readonly property bool dark: Material.theme === Material.Dark
                    readonly property var theme: AppTheme.theme(dark)
                    readonly property AppointmentList list: ListView.view as AppointmentList
                    objectName: "appointmentCard_" + model.id
                    width: ListView.view.width
                    implicitHeight: cardRow.implicitHeight + 24
                    radius: 16
                    color: card.theme.surface
                    border.color: AppTheme.borderColor(card.dark)
                    RowLayout {
                        id: cardRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 12
                        Rectangle {
                            width: 40; height: 40; radius: 20
                            color: AppTheme.primarySoftOf(card.dark)
                            AppIcon { anchors.centerIn: parent; name: "calendar_month"; size: 20; color: AppTheme.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            AppLabel {
                                Layout.fillWidth: true
                                text: card.patientName
                                elide: Text.ElideRight
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                color: card.theme.appBarText
                            }
                            AppLabel {
                                objectName: "appointmentSubtitle"
                                Layout.fillWidth: true
                                text: card.subtitle
                                wrapMode: Text.WordWrap
                                font.pixelSize: 12
                                color: AppTheme.textSecondary(card.dark)
                            }
                        }
                        StatusChip { status: card.status }
                        ToolButton {
                            objectName: "checkIn_" + card.model.id
                            visible: card.checkIn
                            ToolTip.visible: hovered
                            ToolTip.text: "Check In"
                            contentItem: AppIcon { name: "how_to_reg"; size: 20; color: AppTheme.warning }
                            onClicked: card.list.pageView.checkIn(card.model.id)
                        }
                        ToolButton {
                            objectName: "edit_" + card.model.id
                            visible: card.editable
                            ToolTip.visible: hovered
                            ToolTip.text: "Edit"
                            contentItem: AppIcon { name: "edit"; size: 20; color: AppTheme.textSecondary(card.dark) }
                            onClicked: card.list.dialogForm.openEdit(card.list.pageView, card.model.id)
                        }
                        ToolButton {
                            objectName: "cancel_" + card.model.id
                            visible: card.editable
                            ToolTip.visible: hovered
                            ToolTip.text: "Cancel"
                            contentItem: AppIcon { name: "cancel"; size: 20; color: AppTheme.error }
                            onClicked: card.list.pageView.confirmCancel(card.model.id)
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: appointmentDialog
        objectName: "appointmentDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, page.width - 32)
        height: Math.min(implicitHeight, page.height - 32)
        modal: true
        // Holds typed data: only its buttons or Escape close it.
        closePolicy: form.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
        title: form.title
        onClosed: form.close()

        // No ids inside: they would make the dialog build its content at once.
        contentItem: Flickable {
            // The column's own height: the children's rectangle would follow the dialog's size back.
            implicitHeight: contentItem.children.length > 0 ? contentItem.children[0].implicitHeight : 0
            contentHeight: implicitHeight
            clip: true
            ColumnLayout {
                width: parent.width
                spacing: 10

                AppTextField {
                    objectName: "appointmentPatient"
                    Layout.fillWidth: true
                    label: form.editing ? "Patient" : "Search patient by name/mobile *"
                    inputEnabled: !form.editing
                    text: form.patientText
                    onTextEdited: form.typePatient(text)
                    suffix: BusyIndicator {
                        width: 28; height: 28
                        visible: form.searching
                        running: visible
                    }
                }
                ResultBox {
                    objectName: "appointmentResults"
                    form: form
                    Layout.fillWidth: true
                }
                AppLabel {
                    objectName: "appointmentSelected"
                    visible: form.selectedText.length > 0
                    text: form.selectedText
                    font.pixelSize: 12
                    color: AppTheme.primary
                }
                FieldLabel { text: "Doctor" }
                AppComboBox {
                    objectName: "appointmentDoctor"
                    Layout.fillWidth: true
                    model: form.doctorChoices
                    currentIndex: form.doctorIndex
                    onActivated: (index) => form.doctorIndex = index
                }
                AppTextField {
                    objectName: "appointmentReason"
                    Layout.fillWidth: true
                    label: "Reason"
                    text: form.reason
                    onTextEdited: form.reason = text
                }
                AppTextArea {
                    objectName: "appointmentNotes"
                    Layout.fillWidth: true
                    label: "Notes"
                    text: form.notes
                    onTextChanged: if (text !== form.notes) form.notes = text
                }
                AppPickerField {
                    objectName: "appointmentDateTime"
                    Layout.fillWidth: true
                    label: "Date & Time"
                    iconName: "event"
                    text: form.timeText
                    onClicked: form.pickDateTime()
                }
                FieldLabel { text: "Status" }
                AppComboBox {
                    objectName: "appointmentStatus"
                    Layout.fillWidth: true
                    model: form.statusChoices
                    // A status from another client has no entry: the box shows it as unselected.
                    currentIndex: form.statusIndex
                    displayText: form.status
                    onActivated: (index) => form.status = form.statusChoices[index]
                }
                AppLabel {
                    objectName: "appointmentError"
                    Layout.fillWidth: true
                    visible: form.errorText.length > 0
                    text: form.errorText
                    wrapMode: Text.WordWrap
                    color: AppTheme.error
                    font.pixelSize: 13
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "appointmentCancelButton"
                text: "Cancel"
                flat: true
                enabled: !form.busy
                onClicked: appointmentDialog.close()
            }
            Button {
                objectName: "appointmentSaveButton"
                enabled: !form.busy
                highlighted: true
                Material.accent: AppTheme.primary
                text: form.busy ? "" : "Save"
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24; height: 24
                    visible: form.busy
                    running: visible
                }
                onClicked: form.save()
            }
        }
    }
}
