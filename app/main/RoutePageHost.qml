import QtQuick
import Tovira

// One page of the stack: the route's screen, inside the responsive frame when the route is
// framed.
Item {
    id: host
    required property var routePage

    Loader {
        anchors.fill: parent
        sourceComponent: host.routePage.framed ? framed : plain
    }
    Component {
        id: framed
        ResponsiveScaffold {
            currentPath: host.routePage.path
            RouteScreenLoader {
                anchors.fill: parent
                routePage: host.routePage
            }
        }
    }
    Component {
        id: plain
        RouteScreenLoader {
            routePage: host.routePage
        }
    }
}
