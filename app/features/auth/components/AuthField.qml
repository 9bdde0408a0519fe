import QtQuick
import QtQuick.Controls.Material
import Tovira.Theme

// The sign-in page's field: lavender fill, the icon in a small white tile, no outline at rest,
// a light grey outline while enabled and the primary colour when focused.
AppTextField {
    id: field
    fillColor: dark ? AppTheme.primarySoftOf(true) : AppTheme.authFieldFill
    restBorderColor: inputEnabled ? (dark ? AppTheme.authFieldBorderDark : AppTheme.authFieldBorderLight) : "transparent"
    restBorderWidth: inputEnabled ? 1 : 0
}
