import QtQuick
import Tovira.Theme

// Makes a navigation bar that is shown only in one layout; the bar reads the frame's navigation
// through its loader.
Loader {
    property FrameNavigation navigation: null
}
