import QtQuick
import QtQuick.Controls
import Tovira.Theme

// The label of every screen. Names, notes and messages come from users and the backend, so
// whatever it shows is drawn as plain text: markup in a name shows as the characters typed and
// fetches nothing, and direction controls in it are taken out.
Label {
    textFormat: Text.PlainText
    onTextChanged: DrawnText.neutralise(this)
}
