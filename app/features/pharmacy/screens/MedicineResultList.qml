import QtQuick
import Tovira.Pharmacy

// The pharmacy search's results, which hand the counter's form, typed, to their entries.
ListView {
    property PharmacyDispenseForm form
}
