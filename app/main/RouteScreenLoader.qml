import QtQuick
import Tovira.App

// Builds a route's screen. A patient page reached by its path alone first loads its patient;
// a screen whose file does not exist yet shows a placeholder with the route's title.
//
// Screens of patient routes declare `property var patient` (the prescription page also
// `property var visit`); the records come from the navigation extra or the loader.
Loader {
    id: loader
    required property var routePage
    readonly property url screenUrl: AppServices.screenUrl(routePage.page)
    readonly property bool hasScreen: String(screenUrl).length > 0

    function show(patient) {
        if (!hasScreen) {
            setSource(Qt.resolvedUrl("PlaceholderPage.qml"), { title: routePage.title });
            return;
        }
        const properties = {};
        const extra = routePage.extra;
        if (patient !== undefined) {
            properties.patient = patient;
        } else if (extra !== undefined && extra !== null) {
            if (extra.patient !== undefined && extra.visit !== undefined) {
                properties.patient = extra.patient;
                properties.visit = extra.visit;
            } else {
                properties.patient = extra;
            }
        }
        setSource(screenUrl, properties);
    }

    Component.onCompleted: {
        if (routePage.loadsPatient)
            setSource(Qt.resolvedUrl("PatientLoaderPage.qml"), { patientId: routePage.params.id });
        else
            show(undefined);
    }

    Connections {
        target: loader.item as PatientLoaderPage
        function onPatientLoaded(patient) { loader.show(patient) }
    }
}
