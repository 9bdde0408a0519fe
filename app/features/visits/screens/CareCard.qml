import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material
import Tovira.Theme

// A card of the patient care pages: rounded, outlined, its children in a padded column.
Rectangle {
    id: card
    default property alias content: column.data
    property alias spacing: column.spacing
    readonly property bool dark: Material.theme === Material.Dark

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: AppTheme.cardBackground(dark)
    border.width: 1
    border.color: AppTheme.borderColor(dark)

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        spacing: 14
    }
}
