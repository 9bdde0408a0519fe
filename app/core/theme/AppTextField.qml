import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Theme

// A labelled text field in the theme's input style: filled, radius 12, the error under it.
// It shows the error it is given; checking happens in C++ when the form is submitted.
ColumnLayout {
    id: root
    property string label
    property string hint
    property string helperText
    property string errorText
    property string prefixIcon
    // A fixed text before the typed one, such as a currency ("Rs.").
    property string prefixText
    // Disables the text alone: a suffix button (the eye) stays usable.
    property bool inputEnabled: true
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    // An optional control at the end of the field (an eye button, a clear button).
    property alias suffix: suffixSlot.data
    // Fill and outline can be overridden by callers with their own look (the sign-in fields).
    property color fillColor: AppTheme.theme(dark).inputFill
    property color restBorderColor: AppTheme.borderColor(dark)
    property real restBorderWidth: 1
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool hasError: errorText.length > 0

    signal submitted()
    // Typed by the user, not set by a binding.
    signal textEdited()

    spacing: 6
    // A field whose message appears after a save scrolls wholly into view, label included, the
    // form's first one on top.
    onErrorTextChanged: if (errorText.length > 0) ScrollReveal.reveal(root)

    FieldLabel {
        objectName: root.objectName.length > 0 ? root.objectName + "Label" : ""
        visible: root.label.length > 0
        text: root.label
    }

    // The prefix and suffix sit over the field, not inside it, so that disabling the text
    // leaves the suffix alone.
    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(48, input.implicitHeight)

        TextField {
            id: input
            objectName: root.objectName.length > 0 ? root.objectName + "Input" : ""
            anchors.fill: parent
            enabled: root.inputEnabled
            placeholderText: root.hint
            color: AppTheme.theme(root.dark).textPrimary
            placeholderTextColor: AppTheme.textSecondary(root.dark)
            font.pixelSize: 14
            leftPadding: (root.prefixIcon.length > 0 ? 44 : 0) + 16
                         + (root.prefixText.length > 0 ? prefixLabel.implicitWidth + 6 : 0)
            rightPadding: (suffixSlot.children.length > 0 ? suffixSlot.width + 8 : 0) + 16
            topPadding: 14
            bottomPadding: 14
            verticalAlignment: TextInput.AlignVCenter
            onAccepted: root.submitted()
            onTextEdited: root.textEdited()
            // A record shown for editing is drawn without direction controls, as on every page.
            onTextChanged: DrawnText.neutralise(this)

            background: Rectangle {
                radius: 12
                color: root.fillColor
                border.width: input.activeFocus ? 2 : (root.hasError ? 1 : root.restBorderWidth)
                border.color: input.activeFocus ? AppTheme.primary
                                                : (root.hasError ? AppTheme.error : root.restBorderColor)
                opacity: input.enabled ? 1 : 0.6
            }
        }
        Item {
            visible: root.prefixIcon.length > 0
            width: 44
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; leftMargin: 6 }
            Rectangle {
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 8
                // The light theme sets the icon on a white tile; the dark one on the field's own fill.
                color: root.dark ? "transparent" : "white"
                AppIcon {
                    anchors.centerIn: parent
                    name: root.prefixIcon
                    size: 18
                    color: AppTheme.primary
                }
            }
        }
        AppLabel {
            id: prefixLabel
            objectName: root.objectName.length > 0 ? root.objectName + "Prefix" : ""
            visible: root.prefixText.length > 0
            anchors {
                left: parent.left
                leftMargin: (root.prefixIcon.length > 0 ? 44 : 0) + 16
                verticalCenter: parent.verticalCenter
            }
            text: root.prefixText
            color: AppTheme.textSecondary(root.dark)
            font.pixelSize: 14
        }
        Row {
            id: suffixSlot
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        }
    }

    AppLabel {
        id: errorLabel
        objectName: root.objectName.length > 0 ? root.objectName + "Error" : ""
        Layout.fillWidth: true
        visible: root.hasError
        text: root.errorText
        color: AppTheme.error
        wrapMode: Text.WordWrap
        font.pixelSize: 12
    }
    AppLabel {
        Layout.fillWidth: true
        visible: !root.hasError && root.helperText.length > 0
        text: root.helperText
        color: AppTheme.textSecondary(root.dark)
        wrapMode: Text.WordWrap
        font.pixelSize: 12
    }
}
