import QtQuick
import Tovira

// The pharmacy search's results, which hand the counter's form, typed, to their entries.
ListView {
    property PharmacyDispenseForm form
}
