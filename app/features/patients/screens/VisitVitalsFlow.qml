import QtQuick

// The vitals of one visit card, with the card's row for their object names.
Flow {
    property int cardIndex
}
