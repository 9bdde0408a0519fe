import QtQuick
import Tovira.Patients

// One row of the profile's card list: a lab report tile, the timeline's heading or a visit card,
// made for its kind alone. The card reads the row's values through the row.
Item {
    id: row
    required property int kind
    // The row in its own list: the lab reports or the visits.
    required property int sourceRow
    required property var model
    readonly property PatientCardList cards: row.ListView.view as PatientCardList

    width: row.cards ? row.cards.width : 0
    height: content.height

    Loader {
        id: content
        x: row.cards ? row.cards.cardX : 0
        width: row.cards ? row.cards.cardWidth : 0
        Component.onCompleted: content.setSource(
            row.kind === ProfileCardRows.LabReportCard ? Qt.resolvedUrl("ProfileLabTile.qml")
            : row.kind === ProfileCardRows.VisitCard ? Qt.resolvedUrl("ProfileVisitCard.qml")
            : Qt.resolvedUrl("ProfileTimelineHeading.qml"),
            { row: row })
    }
}
