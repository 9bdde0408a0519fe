import QtQuick
import QtQuick.Controls.Material
import Tovira.Theme

// The layer behind a modal dialog or drawer: it darkens the page in both themes. (Material's
// own dim is a light grey in the dark theme, which lightens the page instead.)
Rectangle {
    color: AppTheme.dimColor(Material.theme === Material.Dark)
    Behavior on opacity { NumberAnimation { duration: 150 } }
}
