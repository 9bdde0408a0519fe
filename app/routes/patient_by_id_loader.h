#pragma once

#include "models/patient.h"
#include "platform/providers/provider_container.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

class AppRouter;
class Navigator;

/// Loads the patient of a patient page reached by its path alone (no record passed along),
/// following `patientByIdProvider` for the path's id.
class PatientByIdLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppServices.patientLoader")
    Q_PROPERTY(QString patientId READ patientId CONSTANT)
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariant patient READ patientValue NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY changed)
    Q_PROPERTY(bool isFailed READ isFailed NOTIFY changed)

public:
    enum class Status { loading, loaded, failed };
    Q_ENUM(Status)

    PatientByIdLoader(ProviderContainer &container, QString patientId, QObject *parent = nullptr);

    [[nodiscard]] const QString &patientId() const { return _patientId; }
    [[nodiscard]] Status status() const { return _status; }
    [[nodiscard]] bool isLoading() const { return _status == Status::loading; }
    [[nodiscard]] bool isLoaded() const { return _status == Status::loaded; }
    [[nodiscard]] bool isFailed() const { return _status == Status::failed; }
    [[nodiscard]] const std::optional<Patient> &patient() const { return _patient; }
    [[nodiscard]] QVariant patientValue() const;
    /// "Could not load patient: " and the failure's text; empty unless failed.
    [[nodiscard]] const QString &failureText() const { return _failureText; }

    /// The failure page's back arrow: back when a page lies below, else the dashboard.
    static void back(Navigator &navigator);
    Q_INVOKABLE static void back(tovira::AppRouter *router);

Q_SIGNALS:
    void changed();

private:
    void show(const AsyncValue<Patient> &value);

    QString _patientId;
    Status _status = Status::loading;
    std::optional<Patient> _patient;
    QString _failureText;
    ProviderSubscription _subscription;
};

} // namespace tovira
