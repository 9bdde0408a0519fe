#pragma once

#include "platform/providers/provider_container.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace tovira {

/// What every live list shows besides its rows: whether it is still loading and the text of
/// its failure. Screens bind to a subclass; the rows come from a provider (bindListModel).
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Lists are made by their screens' C++ side.")

public:
    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] QString errorMessage() const { return _errorMessage; }
    [[nodiscard]] int count() const { return rowCount(); }

    /// Keeps the provider's subscription for as long as the model lives.
    void keep(ProviderSubscription subscription) { _subscription = std::move(subscription); }

Q_SIGNALS:
    void statusChanged();
    void countChanged();

protected:
    void setStatus(bool loading, const QString &errorMessage)
    {
        if (loading == _loading && errorMessage == _errorMessage)
            return;
        _loading = loading;
        _errorMessage = errorMessage;
        Q_EMIT statusChanged();
    }

private:
    bool _loading = true;
    QString _errorMessage;
    ProviderSubscription _subscription;
};

/// A list model over records of one kind; subclasses give the roles.
template<class Record>
class RecordListModelOf : public RecordListModel
{
public:
    using RecordListModel::RecordListModel;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(_records.size());
    }
    [[nodiscard]] const QList<Record> &records() const { return _records; }

    /// A provider's value: a loading or failed value keeps the rows shown so far.
    void setValue(const AsyncValue<QList<Record>> &value)
    {
        if (value.hasValue()) {
            const bool countChanges = value.value().size() != _records.size();
            beginResetModel();
            _records = value.value();
            endResetModel();
            if (countChanges)
                Q_EMIT countChanged();
        }
        setStatus(value.isLoading(), value.hasError() ? value.errorText() : QString());
    }

protected:
    [[nodiscard]] const Record *recordAt(const QModelIndex &index) const
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return nullptr;
        return &_records.at(index.row());
    }

private:
    QList<Record> _records;
};

/// Feeds a list model from a live-list provider for as long as the model lives.
template<class Model, class P>
void bindListModel(ProviderContainer &container, const P &provider, Model *model)
{
    QPointer<Model> guarded(model);
    model->keep(container.listen(
        provider,
        [guarded](const auto &value) {
            if (guarded)
                guarded->setValue(value);
        },
        true));
}

} // namespace tovira
