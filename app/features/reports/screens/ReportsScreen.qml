import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Controls.Material
import Tovira.Reports
import Tovira.App
import Tovira.Theme

// The page of "/reports": the figures of a date range in six tabs, with the range picker and
// the PDF export.
Page {
    id: page
    objectName: "reportsScreen"
    readonly property bool dark: Material.theme === Material.Dark

    ReportsView {
        id: reportsView
        container: AppServices.container
    }

    background: Rectangle { color: AppTheme.theme(page.dark).pageBackground }
    header: ToolBar {
        Material.background: AppTheme.theme(page.dark).surface
        Material.foreground: AppTheme.theme(page.dark).appBarText
        Material.elevation: 0
        implicitHeight: barColumn.implicitHeight
        ColumnLayout {
            id: barColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                Layout.preferredHeight: 56
                ToolButton {
                    objectName: "reportsBack"
                    contentItem: AppIcon { name: "arrow_back"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                    onClicked: reportsView.back()
                }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: "Reports & Analytics"
                    elide: Text.ElideRight
                    font: AppTheme.theme(page.dark).titleLarge
                    color: AppTheme.theme(page.dark).appBarText
                }
                ToolButton {
                    objectName: "reportsPickRange"
                    ToolTip.text: "Date range"
                    ToolTip.visible: hovered
                    contentItem: AppIcon { name: "date_range"; size: 22; color: AppTheme.theme(page.dark).appBarText }
                    onClicked: reportsView.pickRange()
                }
                ToolButton {
                    objectName: "reportsExport"
                    enabled: reportsView.hasFigures
                    ToolTip.text: "Export PDF"
                    ToolTip.visible: hovered
                    contentItem: AppIcon {
                        name: "picture_as_pdf"
                        size: 22
                        color: AppTheme.theme(page.dark).appBarText
                        opacity: parent.enabled ? 1 : 0.4
                    }
                    onClicked: reportsView.exportPdf()
                }
            }
            TabBar {
                id: tabs
                objectName: "reportsTabs"
                Layout.fillWidth: true
                Material.background: AppTheme.theme(page.dark).surface
                Material.accent: AppTheme.primary
                Repeater {
                    model: reportsView.tabTitles
                    TabButton {
                        required property string modelData
                        text: modelData
                        width: implicitWidth
                        font.capitalization: Font.MixedCase
                    }
                }
            }
        }
    }

    BusyIndicator {
        objectName: "reportsLoading"
        anchors.centerIn: parent
        visible: reportsView.loading
        running: visible
        Material.accent: AppTheme.primary
    }
    AppLabel {
        objectName: "reportsFailure"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: reportsView.failureText.length > 0
        text: reportsView.failureText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: AppTheme.textSecondary(page.dark)
        font.pixelSize: 14
    }

    ColumnLayout {
        anchors.fill: parent
        visible: reportsView.hasFigures
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            spacing: 8
            AppIcon { name: "calendar_today"; size: 16; color: AppTheme.textSecondary(page.dark) }
            AppLabel {
                objectName: "reportsRange"
                Layout.fillWidth: true
                text: reportsView.rangeText
                color: AppTheme.textSecondary(page.dark)
                font.pixelSize: 13
            }
        }
        Rectangle {
            objectName: "reportsOfflineBanner"
            Layout.fillWidth: true
            visible: reportsView.offline
            implicitHeight: bannerRow.implicitHeight + 20
            color: AppTheme.withOpacity(AppTheme.warning, 0.12)
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                AppIcon { name: "cloud_off"; size: 18; color: AppTheme.withOpacity(AppTheme.warning, 0.95) }
                AppLabel {
                    objectName: "reportsOfflineText"
                    Layout.fillWidth: true
                    text: "Offline figures — computed from this device's last sync, may differ from the live server."
                    wrapMode: Text.WordWrap
                    color: AppTheme.withOpacity(AppTheme.warning, 0.95)
                    font.pixelSize: 12
                }
            }
        }

        ReportTabPages {
            Layout.fillWidth: true
            Layout.fillHeight: true
            reportsView: reportsView
            currentIndex: tabs.currentIndex
            Repeater {
                model: reportsView.tabs
                delegate: Flickable {
                    id: tabPage
                    required property var modelData
                    required property int index
                    objectName: "reportsTab" + index
                    clip: true
                    contentWidth: width
                    contentHeight: tabColumn.implicitHeight + 32
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    ColumnLayout {
                        id: tabColumn
                        x: 16
                        y: 16
                        width: tabPage.width - 32
                        spacing: 20
                        Flow {
                            Layout.fillWidth: true
                            spacing: 16
                            Repeater {
                                model: tabPage.modelData
                                delegate: Rectangle {
                                    id: reportCard
                                    readonly property bool dark: Material.theme === Material.Dark
                                    required property var modelData
                                    objectName: "reportCard"
                                    readonly property string label: reportCard.modelData.label
                                    readonly property string value: reportCard.modelData.value
                                    width: 220
                                    height: cardColumn.implicitHeight + 32
                                    radius: 16
                                    color: AppTheme.cardBackground(reportCard.dark)
                                    border.color: AppTheme.borderColor(reportCard.dark)
                                    Column {
                                        id: cardColumn
                                        anchors.fill: parent
                                        anchors.margins: 16
                                        spacing: 6
                                        AppLabel {
                                            width: parent.width
                                            text: reportCard.modelData.label
                                            elide: Text.ElideRight
                                            color: AppTheme.textSecondary(reportCard.dark)
                                            font.pixelSize: 13
                                        }
                                        AppLabel {
                                            width: parent.width
                                            text: reportCard.modelData.value
                                            elide: Text.ElideRight
                                            color: AppTheme.theme(reportCard.dark).textPrimary
                                            font.pixelSize: 24
                                            font.weight: Font.Bold
                                        }
                                    }
                                }
                            }
                        }
                        ReportCategoriesLoader {
                            id: categoriesLoader
                            Layout.fillWidth: true
                            // The page joins its stack after it is made.
                            reportsView: (tabPage.parent as ReportTabPages) ? (tabPage.parent as ReportTabPages).reportsView : null
                            active: tabPage.index === 5 && categoriesLoader.reportsView !== null
                            visible: active
                            sourceComponent: ReportsExpenseCategories { view: (parent as ReportCategoriesLoader) ? (parent as ReportCategoriesLoader).reportsView : null }
                        }
                    }
                }
            }
        }
    }
}
