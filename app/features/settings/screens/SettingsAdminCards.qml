import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Settings
import Tovira.Theme

// The admin's part of the settings page: the clinic card with its invite code, then the
// staff card with each member's role and access.
ColumnLayout {
    id: cards
    required property SettingsView view
    readonly property bool dark: Material.theme === Material.Dark
    spacing: 10

    Rectangle {
        objectName: "clinicCard"
        Layout.fillWidth: true
        visible: cards.view.clinicShown
        implicitHeight: clinicColumn.implicitHeight + 32
        radius: 16
        color: AppTheme.cardBackground(cards.dark)
        border.color: AppTheme.borderColor(cards.dark)
        ColumnLayout {
            id: clinicColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            RowLayout {
                spacing: 12
                AppIcon { name: "local_hospital"; size: 28; color: AppTheme.primary }
                ColumnLayout {
                    spacing: 0
                    AppLabel {
                        text: "Clinic"
                        color: AppTheme.textSecondary(cards.dark)
                        font.pixelSize: 12
                    }
                    AppLabel {
                        objectName: "clinicName"
                        Layout.fillWidth: true
                        text: cards.view.clinicName
                        elide: Text.ElideRight
                        color: AppTheme.theme(cards.dark).textPrimary
                        font.pixelSize: 16
                        font.weight: Font.Bold
                    }
                }
            }
            AppLabel {
                Layout.topMargin: 6
                text: "Invite Code"
                color: AppTheme.textSecondary(cards.dark)
                font.pixelSize: 12
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                AppLabel {
                    objectName: "inviteCode"
                    Layout.fillWidth: true
                    text: cards.view.inviteCode
                    elide: Text.ElideRight
                    color: AppTheme.theme(cards.dark).textPrimary
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    font.letterSpacing: 3
                }
                ToolButton {
                    objectName: "copyInviteCode"
                    ToolTip.text: "Copy"
                    ToolTip.visible: hovered
                    contentItem: AppIcon { name: "content_copy"; size: 20; color: AppTheme.primary }
                    onClicked: cards.view.copyInviteCode()
                }
                Button {
                    objectName: "regenerateInviteCode"
                    text: "Regenerate"
                    // Keeps its width while the spinner stands in for the label.
                    contentItem.opacity: cards.view.inviteRegenerating ? 0 : 1
                    flat: true
                    enabled: !cards.view.inviteRegenerating
                    Material.foreground: AppTheme.primary
                    font.capitalization: Font.MixedCase
                    onClicked: cards.view.regenerateInviteCode()
                    BusyIndicator {
                        objectName: "regenerateInviteCodeBusy"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: cards.view.inviteRegenerating
                        running: visible
                        Material.accent: AppTheme.primary
                    }
                }
            }
            AppLabel {
                Layout.fillWidth: true
                text: "Share this code with new staff so they can join this clinic during Sign Up."
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary(cards.dark)
                font.pixelSize: 12
            }
        }
    }

    Rectangle {
        objectName: "staffCard"
        Layout.fillWidth: true
        implicitHeight: staffColumn.implicitHeight + 32
        radius: 16
        color: AppTheme.cardBackground(cards.dark)
        border.color: AppTheme.borderColor(cards.dark)
        ColumnLayout {
            id: staffColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            RowLayout {
                spacing: 12
                AppIcon { name: "groups"; size: 28; color: AppTheme.primary }
                AppLabel {
                    text: "Staff"
                    color: AppTheme.theme(cards.dark).textPrimary
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
                Item { Layout.fillWidth: true }
                BusyIndicator {
                    objectName: "staffChanging"
                    implicitWidth: 24
                    implicitHeight: 24
                    visible: cards.view.staffChanging
                    running: visible
                    Material.accent: AppTheme.primary
                }
            }
            AppLabel {
                Layout.fillWidth: true
                text: "Manage roles and access for everyone in this clinic."
                wrapMode: Text.WordWrap
                color: AppTheme.textSecondary(cards.dark)
                font.pixelSize: 12
            }
            BusyIndicator {
                objectName: "staffLoading"
                Layout.alignment: Qt.AlignHCenter
                visible: cards.view.staffLoading
                running: visible
                Material.accent: AppTheme.primary
            }
            AppLabel {
                objectName: "staffFailure"
                Layout.fillWidth: true
                visible: cards.view.staffFailure.length > 0
                text: cards.view.staffFailure
                wrapMode: Text.WordWrap
                color: AppTheme.error
                font.pixelSize: 13
            }
            EmptyState {
                objectName: "staffEmpty"
                Layout.fillWidth: true
                visible: cards.view.staffEmpty
                message: "No staff found."
            }
            StaffRowsColumn {
                Layout.fillWidth: true
                visible: staffRepeater.count > 0
                spacing: 8
                changing: cards.view.staffChanging
                onRoleChosen: (row, role) => cards.view.changeStaffRole(row, role)
                onActiveChosen: (row, active) => cards.view.changeStaffActive(row, active)
                Repeater {
                    id: staffRepeater
                    model: cards.view.staff
                    delegate: Flow {
                        readonly property bool dark: Material.theme === Material.Dark
                        id: row
                        required property int index
                        required property string fullName
                        required property bool isSelf
                        required property string email
                        required property int roleIndex
                        required property bool isActive
                        objectName: "staffRow"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        spacing: 8
                        ColumnLayout {
                            width: Math.max(180, row.width - roleBox.width - accessSwitch.width - 2 * row.spacing)
                            spacing: 0
                            // A long name is cut short, never the " (You)" after it.
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                AppLabel {
                                    objectName: "staffName"
                                    Layout.fillWidth: true
                                    Layout.maximumWidth: implicitWidth
                                    text: row.fullName
                                    elide: Text.ElideRight
                                    horizontalAlignment: Text.AlignLeft
                                    color: AppTheme.theme(row.dark).textPrimary
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                                AppLabel {
                                    objectName: "staffSelf"
                                    visible: row.isSelf
                                    text: " (You)"
                                    color: AppTheme.theme(row.dark).textPrimary
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                                Item { Layout.fillWidth: true }
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                text: row.email
                                elide: Text.ElideRight
                                color: AppTheme.textSecondary(row.dark)
                                font.pixelSize: 12
                            }
                        }
                        ComboBox {
                            id: roleBox
                            objectName: "staffRole"
                            width: 160
                            // One change at a time: the list is read again after each.
                            enabled: !(row.parent as StaffRowsColumn).changing
                            model: ["Admin", "Doctor", "Receptionist"]
                            currentIndex: row.roleIndex
                            // Shows the stored role until the reloaded list brings the new one.
                            onActivated: (chosen) => {
                                (row.parent as StaffRowsColumn).roleChosen(row.index, chosen)
                                currentIndex = Qt.binding(() => row.roleIndex)
                            }
                        }
                        Switch {
                            id: accessSwitch
                            objectName: "staffActive"
                            enabled: !(row.parent as StaffRowsColumn).changing
                            checked: row.isActive
                            onToggled: {
                                (row.parent as StaffRowsColumn).activeChosen(row.index, checked)
                                checked = Qt.binding(() => row.isActive)
                            }
                        }
                    }
                }
            }
        }
    }
}
