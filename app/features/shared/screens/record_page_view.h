#pragma once

#include "platform/providers/container_bound.h"
#include "platform/providers/record_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace tovira {

/// What the clinic's record pages share: one live list from a provider, its first-load spinner
/// and failure text, the refresh, the back action and the request to show the page's dialog.
/// QML hands it the run's container, as every view; the list follows the container held.
// The base in full: the QML type registrar finds a base only by its qualified name.
class RecordPageView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    /// The failure prefix ("Failed to load doctors: ") and why, while the list cannot be read.
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)

public:
    /// Only the first load shows the spinner: a reload keeps the rows it has.
    [[nodiscard]] virtual bool loading() const;
    [[nodiscard]] QString failureText() const { return loadFailure(_failurePrefix); }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();

Q_SIGNALS:
    /// A delivery changed the rows: counts and sums over them are to be read again.
    void totalsChanged();
    void statusChanged();
    /// The page's dialog is to be shown with its form as it now stands.
    void dialogRequested();

protected:
    RecordPageView(QString failurePrefix, QObject *parent);

    /// Feeds the page's list from a live-list provider; the refresh invalidates that provider.
    template<class P, class Model>
    void bindList(const P &provider, Model *model)
    {
        _list = model;
        connect(model, &RecordListModel::rowsDelivered, this, &RecordPageView::totalsChanged);
        connect(model, &RecordListModel::statusChanged, this, &RecordPageView::statusChanged);
        _bindList = [&provider, model](ProviderContainer *container) {
            if (container)
                bindListModel(*container, provider, model);
            else
                model->keep(ProviderSubscription());
        };
        _invalidate = [this, &provider] {
            if (container())
                container()->invalidate(provider);
        };
    }

    /// bindList, handing the page's container to the form of its dialog.
    template<class P, class Model, class Form>
    void bindList(const P &provider, Model *model, Form *form)
    {
        _bindForm = [form](ProviderContainer *container) { form->setContainer(container); };
        bindList(provider, model);
    }

    /// `prefix` and the list's failure while it cannot be read; else empty.
    [[nodiscard]] QString loadFailure(const QString &prefix) const;
    void requestDialog() { Q_EMIT dialogRequested(); }
    /// The rows the bound list shows.
    [[nodiscard]] int listedRows() const { return _list ? _list->rowCount() : 0; }

    void bindContainer(ProviderContainer *container) override;

private:
    QPointer<RecordListModel> _list;
    std::function<void(ProviderContainer *)> _bindList;
    std::function<void(ProviderContainer *)> _bindForm;
    std::function<void()> _invalidate;
    QString _failurePrefix;
};

/// A record page with an add/edit dialog: its form opens empty or on the record of a row.
class EditableRecordPageView : public tovira::RecordPageView
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    Q_INVOKABLE void openAdd();
    /// A stale row opens nothing.
    Q_INVOKABLE void openEdit(int row);

protected:
    using RecordPageView::RecordPageView;

    /// bindList with the dialog's `form`, which opens on no record (`start(std::nullopt)`) or on
    /// a row's record.
    template<class P, class Model, class Form>
    void bindPage(const P &provider, Model *model, Form *form)
    {
        bindList(provider, model, form);
        _startEmpty = [form] { form->start(std::nullopt); };
        _startOnRow = [model, form](int row) {
            const auto *record = model->recordAtRow(row);
            if (record)
                form->start(*record);
            return record != nullptr;
        };
    }

private:
    std::function<void()> _startEmpty;
    /// False for a stale row.
    std::function<bool(int)> _startOnRow;
};

/// A record page whose rows can be switched on and off: the counts of all, active and disabled.
class SwitchableRecordPageView : public tovira::EditableRecordPageView
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int total READ total NOTIFY totalsChanged)
    Q_PROPERTY(int active READ active NOTIFY totalsChanged)
    Q_PROPERTY(int disabled READ disabled NOTIFY totalsChanged)

public:
    [[nodiscard]] int total() const
    {
        if (_bindCounts)
            return _counted ? int(_counted->first) : 0;
        return listedRows();
    }
    [[nodiscard]] int active() const
    {
        if (_bindCounts)
            return _counted ? int(_counted->second) : 0;
        return _countActive ? _countActive() : 0;
    }
    [[nodiscard]] int disabled() const { return total() - active(); }
    /// The list's first load, or the counts' while they come from the database.
    [[nodiscard]] bool loading() const override
    {
        return EditableRecordPageView::loading() || (_bindCounts && container() && !_countsRead);
    }

    /// Asks whether to disable (or enable) the record of that row, then switches it; a stale
    /// row asks nothing.
    Q_INVOKABLE void confirmToggleActive(int row)
    {
        if (_switchRow)
            _switchRow(row);
    }

protected:
    using EditableRecordPageView::EditableRecordPageView;

    /// The texts of the question before a switch: the record's kind ("doctor") and what
    /// disabling and enabling it does, each after the record's name.
    struct SwitchQuestion
    {
        QString noun;
        QString disableEffect;
        QString enableEffect;
    };

    /// bindPage over records with id() and isActive() that switch through the `setActive` of the
    /// notifier of `notifierProvider`; `name` reads the record's name for the question.
    template<class P, class Model, class Form, class N, class Name>
    void bindSwitchablePage(const P &provider, Model *model, Form *form, const N &notifierProvider, Name name,
        SwitchQuestion question)
    {
        bindPage(provider, model, form);
        _countActive = [model] {
            return int(
                std::ranges::count_if(model->records(), [](const auto &record) { return record->isActive; }));
        };
        _switchRow = [this, model, &notifierProvider, name, question](int row) {
            if (const auto *record = model->recordAtRow(row))
                confirmSwitch(notifierProvider, record->fields().id, std::invoke(name, *record),
                    record->fields().isActive, question);
        };
    }

    /// The counts of all and of the active records from a provider of the two (counted by the
    /// database), in place of counting the rows shown: a list read a page at a time holds only some.
    template<class P>
    void countBy(const P &countsProvider)
    {
        _bindCounts = [this, &countsProvider](ProviderContainer *container) {
            _counted.reset();
            _countsRead = false;
            _counts = container ? container->listen(
                          countsProvider,
                          [this](const AsyncValue<std::pair<qint64, qint64>> &value) {
                              const bool wasRead = _countsRead;
                              // Only the first read is waited for; a failure ends the wait too.
                              _countsRead = _countsRead || !value.isLoading();
                              if (value.hasValue()) {
                                  _counted = value.value();
                                  Q_EMIT totalsChanged();
                              }
                              if (_countsRead != wasRead)
                                  Q_EMIT statusChanged();
                          },
                          true)
                                : ProviderSubscription();
        };
    }

    void bindContainer(ProviderContainer *container) override
    {
        EditableRecordPageView::bindContainer(container);
        if (_bindCounts)
            _bindCounts(container);
    }

    /// Asks whether to switch the record off (or on); when confirmed, switches it through the
    /// notifier of `notifierProvider` and tells how it went.
    template<class P>
    QCoro::Task<void> confirmSwitch(
        const P &notifierProvider, QString id, QString name, bool wasActive, SwitchQuestion question)
    {
        QPointer<SwitchableRecordPageView> self(this);
        if (!container())
            co_return;
        auto asking = askSwitch(name, wasActive, question);
        const bool confirmed = co_await std::move(asking);
        if (!confirmed || !self || !container())
            co_return;
        const auto notifier = container()->read(notifierProvider);
        auto switching = notifier->setActive(id, !wasActive);
        const bool switched = co_await std::move(switching);
        if (self)
            tellSwitch(name, wasActive, switched, notifier->errorText(), question.noun);
    }

private:
    QCoro::Task<bool> askSwitch(QString name, bool wasActive, SwitchQuestion question);
    void tellSwitch(
        const QString &name, bool wasActive, bool switched, const QString &failure, const QString &noun);

    std::function<int()> _countActive;
    std::function<void(int)> _switchRow;
    std::function<void(ProviderContainer *)> _bindCounts;
    ProviderSubscription _counts;
    /// All, then active, as last counted; none before the first count.
    std::optional<std::pair<qint64, qint64>> _counted;
    bool _countsRead = false;
};

} // namespace tovira
