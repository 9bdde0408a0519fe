#pragma once

#include "features/reports/providers/reports_providers.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

/// The reports page: the figures of the picked range (this month until one is picked) in six
/// tabs of cards, the range line, the offline mark, the range picker and the PDF export.
class ReportsView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY figuresChanged)
    /// "Failed to load reports: <why>" when no figures could be made; else empty.
    Q_PROPERTY(QString failureText READ failureText NOTIFY figuresChanged)
    /// Whether figures are held (the export is offered only then).
    Q_PROPERTY(bool hasFigures READ hasFigures NOTIFY figuresChanged)
    /// "<first day> – <last day>" of the figures shown.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY figuresChanged)
    /// Figures computed on this device because the backend could not be reached.
    Q_PROPERTY(bool offline READ offline NOTIFY figuresChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    /// Per tab, in order: a list of {label, value} cards.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY figuresChanged)
    /// The expenses by category, {category, amount} with the amount written out.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY figuresChanged)

public:
    explicit ReportsView(QObject *parent = nullptr);

    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] bool hasFigures() const { return _shown.has_value(); }
    [[nodiscard]] QString rangeText() const;
    [[nodiscard]] bool offline() const { return _shown && _shown->isOffline; }
    [[nodiscard]] static QStringList tabTitles();
    [[nodiscard]] QVariantList tabs() const;
    [[nodiscard]] QVariantList categories() const;

    /// The picked range: none (this month) until the user picks one.
    [[nodiscard]] const ReportsRange &range() const { return _range; }
    /// [first day 00:00, the day after the last day 00:00) in local time.
    void setRange(QDate first, QDate last);
    /// The first and last day the picker offers: 1 January three years back, and today.
    [[nodiscard]] static std::pair<QDate, QDate> pickerBounds(QDate today);

    Q_INVOKABLE void back();
    Q_INVOKABLE void pickRange();
    /// Prints the figures shown as the one-page summary; nothing while none are held.
    Q_INVOKABLE void exportPdf();

Q_SIGNALS:
    void figuresChanged();

private:
    void bindContainer(ProviderContainer *container) override;
    void _watch();
    QCoro::Task<void> _pickRange();
    QCoro::Task<void> _export(ReportsSummary summary);

    ReportsRange _range;
    ProviderSubscription _subscription;
    AsyncValue<ReportsResult> _value = AsyncValue<ReportsResult>::loading();
    /// The figures on display: those of the watched range once they arrive.
    std::optional<ReportsResult> _shown;
};

} // namespace tovira
