import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Dashboard
import Tovira.App
import Tovira.Theme

// The dashboard's lower part. Wide: trend, today's appointments and quick actions; the
// visit-type donut, recent patients and stock; the month calendar. Narrow: the two charts
// side by side and a grid of every page the role may open.
ColumnLayout {
    id: panels
    property bool wide: true
    property var profile: ({})
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var theme: AppTheme.theme(dark)

    signal viewAllRequested()

    spacing: 16

    DashboardPanelsView {
        id: panelData
        objectName: "dashboardPanelsView"
        container: AppServices.container
        profile: panels.profile
    }

    component ChartCard: Rectangle {
        id: card
        property string title
        property real contentHeight: 160
        property bool compact: false
        default property alias content: slot.data
        implicitHeight: cardColumn.implicitHeight + (compact ? 20 : 32)
        radius: compact ? 12 : 16
        color: AppTheme.cardBackground(Material.theme === Material.Dark)
        border.color: AppTheme.borderColor(Material.theme === Material.Dark)
        ColumnLayout {
            id: cardColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: card.compact ? 10 : 16 }
            spacing: card.compact ? 6 : 12
            AppLabel {
                Layout.fillWidth: true
                text: card.title
                maximumLineCount: 1
                elide: Text.ElideRight
                font.pixelSize: card.compact ? 12 : 15
                font.bold: true
                color: AppTheme.theme(Material.theme === Material.Dark).appBarText
            }
            Item {
                id: slot
                Layout.fillWidth: true
                Layout.preferredHeight: card.contentHeight
                clip: true
            }
        }
    }

    // A panel's progress, failure or empty message in place of its content.
    component PanelStatus: Item {
        property var panel
        property string emptyMessage
        readonly property bool showsContent: !panel.loading && panel.failure.length === 0 && panel.rows.length > 0
        anchors.fill: parent
        BusyIndicator {
            anchors.centerIn: parent
            visible: parent.panel.loading
            running: visible
            Material.accent: AppTheme.primary
        }
        AppLabel {
            objectName: "panelMessage"
            anchors.centerIn: parent
            width: parent.width
            visible: !parent.panel.loading && !parent.showsContent
            text: parent.panel.failure.length > 0 ? parent.panel.failure : parent.emptyMessage
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            color: AppTheme.textSecondary(Material.theme === Material.Dark)
        }
    }

    component TrendChart: ChartCard {
        id: trend
        property DashboardPanelsView figures
        objectName: "trendChart"
        title: compact ? "Appointments · 14d" : "Appointments (last 14 days)"
        PanelStatus {
            id: trendStatus
            panel: trend.figures.trend
            emptyMessage: "No appointments in this period."
        }
        Canvas {
            id: trendCanvas
            anchors.fill: parent
            visible: trendStatus.showsContent
            property var counts: Array.from(trend.figures.trend.rows).map(r => r.count)
            property real reveal: 1
            onCountsChanged: { reveal = 0; revealAnimation.restart(); }
            onRevealChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            NumberAnimation { id: revealAnimation; target: trendCanvas; property: "reveal"; from: 0; to: 1; duration: 150; easing.type: Easing.Linear }
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const n = counts.length;
                if (n < 2)
                    return;
                const top = trend.figures.trendMax;
                const px = i => i * (width - 4) / (n - 1) + 2;
                const py = v => height - 2 - (v * reveal / top) * (height - 4);
                // A smoothed line through the points (Catmull-Rom as Bézier segments).
                function path() {
                    ctx.moveTo(px(0), py(counts[0]));
                    for (let i = 0; i < n - 1; ++i) {
                        const p0 = counts[Math.max(0, i - 1)], p1 = counts[i], p2 = counts[i + 1], p3 = counts[Math.min(n - 1, i + 2)];
                        const x0 = px(Math.max(0, i - 1)), x1 = px(i), x2 = px(i + 1), x3 = px(Math.min(n - 1, i + 2));
                        ctx.bezierCurveTo(x1 + (x2 - x0) / 6, py(p1) + (py(p2) - py(p0)) / 6,
                                          x2 - (x3 - x1) / 6, py(p2) - (py(p3) - py(p1)) / 6, x2, py(p2));
                    }
                }
                ctx.beginPath();
                path();
                ctx.lineTo(px(n - 1), height);
                ctx.lineTo(px(0), height);
                ctx.closePath();
                ctx.fillStyle = Qt.rgba(0x6C / 255, 0x5C / 255, 0xE7 / 255, 0.12);
                ctx.fill();
                ctx.beginPath();
                path();
                ctx.lineWidth = 3;
                ctx.strokeStyle = "#6C5CE7";
                ctx.stroke();
            }
        }
    }

    component DonutChart: ChartCard {
        id: donut
        property DashboardPanelsView figures
        objectName: "donutChart"
        title: compact ? "OPD Visits · 30d" : "OPD Visit Types (last 30 days)"
        PanelStatus {
            id: donutStatus
            panel: donut.figures.donut
            emptyMessage: "No visits in this period."
        }
        RowLayout {
            anchors.fill: parent
            visible: donutStatus.showsContent
            spacing: 8
            Canvas {
                id: donutCanvas
                Layout.preferredWidth: donut.compact ? 52 : parent.width / 2
                Layout.fillHeight: true
                property var sections: donut.figures.donut.rows
                property real reveal: 1
                readonly property real hole: donut.compact ? 12 : 28
                readonly property real ring: donut.compact ? 13 : 36
                onSectionsChanged: { reveal = 0; donutAnimation.restart(); }
                onRevealChanged: requestPaint()
                onWidthChanged: requestPaint()
                NumberAnimation { id: donutAnimation; target: donutCanvas; property: "reveal"; from: 0; to: 1; duration: 150; easing.type: Easing.Linear }
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    const total = sections.reduce((sum, s) => sum + s.count, 0);
                    if (total <= 0)
                        return;
                    const cx = width / 2, cy = height / 2;
                    const mid = hole + ring / 2;
                    const gap = sections.length > 1 ? 2 / mid : 0;
                    let angle = -Math.PI / 2;
                    for (const s of sections) {
                        const sweep = 2 * Math.PI * s.count / total * reveal;
                        ctx.beginPath();
                        ctx.arc(cx, cy, mid, angle + gap / 2, angle + Math.max(gap / 2, sweep - gap / 2));
                        ctx.lineWidth = ring;
                        ctx.strokeStyle = s.color;
                        ctx.stroke();
                        if (!donut.compact && reveal === 1) {
                            const at = angle + sweep / 2;
                            ctx.fillStyle = "white";
                            ctx.font = "bold 10px sans-serif";
                            ctx.textAlign = "center";
                            ctx.textBaseline = "middle";
                            ctx.fillText(String(s.count), cx + mid * Math.cos(at), cy + mid * Math.sin(at));
                        }
                        angle += sweep;
                    }
                }
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 4
                Repeater {
                    model: Array.from(donut.figures.donut.rows).map(r => Object.assign({ compact: donut.compact }, r))
                    delegate: Row {
                        id: legendRow
                        required property var modelData
                        width: parent.width
                        spacing: 6
                        Rectangle { width: 8; height: 8; radius: 4; color: legendRow.modelData.color; anchors.verticalCenter: parent.verticalCenter }
                        AppLabel {
                            objectName: "donutLegend"
                            width: parent.width - 14
                            text: legendRow.modelData.compact ? legendRow.modelData.type + " (" + legendRow.modelData.count + ")" : legendRow.modelData.type
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: legendRow.modelData.compact ? 10 : 12
                            color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                        }
                    }
                }
            }
        }
    }

    component ListPanel: ChartCard {
        id: listPanel
        property var panel
        property string emptyMessage
        property Component row
        contentHeight: 180
        PanelStatus {
            id: listStatus
            panel: listPanel.panel
            emptyMessage: listPanel.emptyMessage
        }
        ListView {
            anchors.fill: parent
            visible: listStatus.showsContent
            clip: true
            spacing: 6
            model: listPanel.panel.rows
            delegate: listPanel.row
        }
    }

    // ---- wide ----
    RowLayout {
        visible: panels.wide
        Layout.fillWidth: true
        spacing: 16
        TrendChart {
            figures: panelData
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.fillHeight: true
        }
        ListPanel {
            objectName: "todayAppointmentsPanel"
            title: "Today's Appointments"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            panel: panelData.today
            emptyMessage: "No appointments today."
            row: RowLayout {
                id: todayRow
                required property var modelData
                width: ListView.view ? ListView.view.width : 0
                spacing: 8
                AppLabel {
                    text: todayRow.modelData.time
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: AppTheme.textSecondary(Material.theme === Material.Dark)
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: todayRow.modelData.patientName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                }
                StatusChip { status: todayRow.modelData.status }
            }
        }
        Rectangle {
            objectName: "quickActionsList"
            visible: panelData.quickActions.length > 0
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.maximumWidth: 340
            Layout.fillHeight: true
            implicitHeight: quickColumn.implicitHeight + 24
            radius: 16
            color: AppTheme.cardBackground(Material.theme === Material.Dark)
            border.color: AppTheme.borderColor(Material.theme === Material.Dark)
            Column {
                id: quickColumn
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
                Repeater {
                    model: panelData.quickActions
                    delegate: ItemDelegate {
                        id: quickAction
                        required property var modelData
                        objectName: "quickAction_" + quickAction.modelData.path
                        width: parent ? parent.width : 0
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                width: 32; height: 32; radius: 9
                                color: AppTheme.withOpacity(quickAction.modelData.accent, 0.14)
                                AppIcon { anchors.centerIn: parent; name: quickAction.modelData.icon; size: 18; color: quickAction.modelData.accent }
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                text: quickAction.modelData.label
                                elide: Text.ElideRight
                                font.pixelSize: 13
                                color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                            }
                            AppIcon { name: "chevron_right"; size: 18; color: AppTheme.textSecondary(Material.theme === Material.Dark) }
                        }
                        onClicked: AppServices.push(quickAction.modelData.path)
                    }
                }
            }
        }
    }
    RowLayout {
        visible: panels.wide
        Layout.fillWidth: true
        spacing: 16
        DonutChart {
            figures: panelData
            Layout.fillWidth: true
            Layout.preferredWidth: 2
            Layout.fillHeight: true
        }
        ListPanel {
            objectName: "recentPatientsPanel"
            title: "Recent Patients"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            panel: panelData.recent
            emptyMessage: "No patients yet."
            row: ItemDelegate {
                id: recentRow
                required property var modelData
                objectName: "recentPatient_" + recentRow.modelData.id
                width: ListView.view ? ListView.view.width : 0
                padding: 4
                contentItem: RowLayout {
                    spacing: 8
                    Rectangle {
                        width: 28; height: 28; radius: 14
                        color: AppTheme.primarySoftOf(Material.theme === Material.Dark)
                        AppLabel {
                            anchors.centerIn: parent
                            text: recentRow.modelData.initial
                            font.bold: true
                            color: AppTheme.primary
                        }
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: recentRow.modelData.fullName
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: 13
                        color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                    }
                    AppLabel {
                        visible: recentRow.modelData.ageText.length > 0
                        text: recentRow.modelData.ageText
                        font.pixelSize: 12
                        color: AppTheme.textSecondary(Material.theme === Material.Dark)
                    }
                }
                onClicked: AppServices.push("/patients/" + recentRow.modelData.id, recentRow.modelData.patient)
            }
        }
        ListPanel {
            objectName: "pharmacyStockPanel"
            title: "Pharmacy Stock Alert"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            panel: panelData.stock
            emptyMessage: "No tracked medicines."
            row: RowLayout {
                id: stockRow
                required property var modelData
                width: ListView.view ? ListView.view.width : 0
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppLabel {
                        Layout.fillWidth: true
                        text: stockRow.modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                    }
                    AppLabel {
                        text: stockRow.modelData.stockText
                        font.pixelSize: 11
                        color: AppTheme.textSecondary(Material.theme === Material.Dark)
                    }
                }
                StatusChip { status: stockRow.modelData.status }
            }
        }
    }
    ChartCard {
        objectName: "miniCalendar"
        visible: panels.wide
        Layout.preferredWidth: 340
        title: panelData.monthTitle
        contentHeight: 190
        GridLayout {
            anchors.fill: parent
            columns: 7
            rowSpacing: 2
            columnSpacing: 2
            Repeater {
                model: ["S", "M", "T", "W", "T", "F", "S"]
                delegate: AppLabel {
                    required property string modelData
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font.pixelSize: 11
                    font.bold: true
                    color: AppTheme.textSecondary(Material.theme === Material.Dark)
                }
            }
            Repeater {
                objectName: "calendarCells"
                // One cell per blank and per day; the day and whether it is today travel with it.
                model: {
                    const cells = [];
                    for (let i = 0; i < panelData.leadingBlanks + panelData.daysInMonth; ++i) {
                        const day = i - panelData.leadingBlanks + 1;
                        cells.push({ day: day, isToday: day === panelData.todayDay });
                    }
                    return cells;
                }
                delegate: Item {
                    required property var modelData
                    readonly property int day: modelData.day
                    readonly property bool isToday: modelData.isToday
                    Layout.fillWidth: true
                    Layout.preferredHeight: 22
                    Rectangle {
                        anchors.centerIn: parent
                        width: 22; height: 22; radius: 11
                        visible: parent.isToday
                        color: "#6C5CE7"
                    }
                    AppLabel {
                        anchors.centerIn: parent
                        visible: parent.day >= 1
                        text: parent.day
                        font.pixelSize: 11
                        font.bold: parent.isToday
                        color: parent.isToday ? "white" : AppTheme.theme(Material.theme === Material.Dark).appBarText
                    }
                }
            }
        }
    }

    // ---- narrow ----
    RowLayout {
        visible: !panels.wide
        Layout.fillWidth: true
        spacing: 12
        TrendChart {
            figures: panelData
            compact: true
            contentHeight: 78
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }
        DonutChart {
            figures: panelData
            compact: true
            contentHeight: 78
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }
    }
    RowLayout {
        visible: !panels.wide
        Layout.fillWidth: true
        AppIcon { name: "bolt"; size: 18; color: AppTheme.primary }
        AppLabel {
            Layout.fillWidth: true
            text: "Quick Actions"
            font.pixelSize: 15
            font.bold: true
            color: AppTheme.theme(Material.theme === Material.Dark).appBarText
        }
        Button {
            objectName: "quickActionsViewAll"
            flat: true
            text: "View All"
            icon.source: ""
            font.capitalization: Font.MixedCase
            Material.foreground: AppTheme.theme(Material.theme === Material.Dark).textButton
            onClicked: panels.viewAllRequested()
        }
    }
    // A positioner, not a GridLayout: tiles made while the panels are made between frames were
    // at times left out of the layout and drawn on top of each other.
    Grid {
        objectName: "quickActionsGrid"
        visible: !panels.wide
        Layout.fillWidth: true
        columns: 4
        rowSpacing: 8
        columnSpacing: 8
        Repeater {
            model: panelData.quickGrid
            delegate: ItemDelegate {
                id: quickTile
                required property var modelData
                objectName: "quickTile_" + quickTile.modelData.path
                // Four to a row, over the grid the tile is placed in.
                width: Math.max(0, Math.floor(((quickTile.parent ? quickTile.parent.width : 0) - 3 * 8) / 4))
                height: 74
                padding: 2
                contentItem: ColumnLayout {
                    spacing: 4
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        width: 36; height: 36; radius: 10
                        color: AppTheme.withOpacity(quickTile.modelData.accent, 0.14)
                        AppIcon { anchors.centerIn: parent; name: quickTile.modelData.icon; size: 20; color: quickTile.modelData.accent }
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: quickTile.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: AppTheme.theme(Material.theme === Material.Dark).appBarText
                    }
                }
                onClicked: AppServices.push(quickTile.modelData.path)
            }
        }
    }
}
