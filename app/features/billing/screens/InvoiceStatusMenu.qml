import QtQuick.Controls

// An invoice card's status menu: its entries report the chosen status to the card.
Menu {
    signal picked(string status)
}
