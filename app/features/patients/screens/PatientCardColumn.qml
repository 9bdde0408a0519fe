import QtQuick
import QtQuick.Layouts
import Tovira

// The column of cards on a patient page. Its cards reach the profile and ask for dispensing
// through it, their parent, so that they need no id from outside their delegate.
ColumnLayout {
    // The profile page's view; null on the history page.
    property PatientProfileView profile
    // The id of the page's patient, whose visits' prescriptions the cards show.
    property string patientId

    signal dispenseRequested(var prescription)
}
