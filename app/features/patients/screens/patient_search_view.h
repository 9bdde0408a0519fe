#pragma once

#include "features/patients/providers/patient_list_models.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The search page's side: the typed text reaches the search query a pause (400 ms) after the
/// last change, and the matching patients come back as a list.
class PatientSearchView : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::PatientListModel *results READ results CONSTANT)
    /// The field's text as typed.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// The message of an empty result: "No patients found." while the text holds more than
    /// spaces, else "No patients registered yet.".
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY textChanged)
    /// Whether an empty result offers "Register Patient".
    Q_PROPERTY(bool offersRegistration READ offersRegistration NOTIFY textChanged)
    /// How long after the last change the text is searched for, in milliseconds; tests shorten it.
    Q_PROPERTY(int typingPause READ typingPause WRITE setTypingPause NOTIFY typingPauseChanged)

public:
    static constexpr int debounceMs = 400;

    explicit PatientSearchView(QObject *parent = nullptr);

    [[nodiscard]] PatientListModel *results() { return &_results; }
    [[nodiscard]] const QString &text() const { return _text; }
    /// A change of the field: (re)starts the wait before the text is searched for.
    void setText(const QString &text);
    [[nodiscard]] QString emptyMessage() const;
    [[nodiscard]] bool offersRegistration() const { return _text.trimmed().isEmpty(); }
    [[nodiscard]] int typingPause() const { return _debounce.interval(); }
    /// A new pause; a wait under way starts again with it.
    void setTypingPause(int milliseconds);

    /// The clear button: empties the search at once.
    Q_INVOKABLE void clear();
    /// Opens the profile of the listed patient at that row.
    Q_INVOKABLE void openPatient(int row) const;
    Q_INVOKABLE void openRegistration() const;
    Q_INVOKABLE void back() const;

Q_SIGNALS:
    void textChanged();
    void typingPauseChanged();

private:
    void bindContainer(ProviderContainer *container) override;
    void _search(const QString &text);

    PatientListModel _results;
    QTimer _debounce;
    QString _text;
    QString _pending;
};

} // namespace tovira
