import QtQuick
import QtQuick.Controls
import Tovira.App

// The router's page stack on screen. A push, pop or replace of the router does the same here;
// any other change (go, a new router) rebuilds the stack from its pages. The stack makes and
// destroys the page hosts itself.
StackView {
    id: stack
    objectName: "pageStack"
    readonly property var router: AppServices.router
    property var shownLocations: []

    function rebuild() {
        const pages = router ? router.pageList : [];
        shownLocations = pages.map(page => page.location);
        clear(StackView.Immediate);
        for (const page of pages)
            push(hostComponent, { routePage: page }, StackView.Immediate);
    }

    function follow() {
        const pages = router ? router.pageList : [];
        const locations = pages.map(page => page.location);
        const shown = shownLocations;
        const samePrefix = (n) => shown.slice(0, n).every((location, i) => location === locations[i]);
        if (locations.length === shown.length + 1 && samePrefix(shown.length)) {
            shownLocations = locations;
            push(hostComponent, { routePage: pages[pages.length - 1] });
        } else if (locations.length === shown.length - 1 && samePrefix(locations.length)) {
            shownLocations = locations;
            pop();
        } else if (locations.length === shown.length && locations.length > 0
                   && samePrefix(locations.length - 1)) {
            shownLocations = locations;
            replace(currentItem, hostComponent, { routePage: pages[pages.length - 1] }, StackView.Immediate);
        } else {
            rebuild();
        }
    }

    onRouterChanged: rebuild()
    Component.onCompleted: rebuild()

    Connections {
        target: stack.router
        function onPagesChanged() { stack.follow(); }
    }

    Component {
        id: hostComponent
        RoutePageHost {}
    }
}
