import QtQuick

// The search results; a card reports itself chosen through the list, its view.
ListView {
    signal patientChosen(int row)
}
