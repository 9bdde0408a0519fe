import QtQuick
import Tovira.Theme

// One page of the stack: the route's screen, inside the responsive frame when the route is
// framed.
Item {
    id: host
    required property var routePage

    RoutePageLoader {
        anchors.fill: parent
        routePage: host.routePage
        sourceComponent: host.routePage.framed ? framed : plain
    }
    // The loader is the screen's parent before its bindings run.
    Component {
        id: framed
        ResponsiveScaffold {
            id: frame
            readonly property var routePage: (frame.parent as RoutePageLoader).routePage
            currentPath: frame.routePage.path
            RouteScreenLoader {
                anchors.fill: parent
                routePage: frame.routePage
            }
        }
    }
    Component {
        id: plain
        RouteScreenLoader {
            id: screen
            routePage: (screen.parent as RoutePageLoader).routePage
        }
    }
}
