#pragma once

#include "models/prescription.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// The prescription part of one visit's card: the visit's live prescription and its lines as
/// the card writes them, taken from the live prescriptions of the patient's visits, which all
/// cards of the page share. While loading, after a failure and without lines it shows nothing.
class VisitPrescriptionPart : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString patientId READ patientId WRITE setPatientId NOTIFY inputsChanged)
    Q_PROPERTY(QString visitId READ visitId WRITE setVisitId NOTIFY inputsChanged)
    /// "• <name>" with " (<dosage · frequency · duration>)" for the non-empty ones.
    Q_PROPERTY(QStringList lines READ lines NOTIFY prescriptionChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY prescriptionChanged)
    /// The prescription with its lines (a Prescription), undefined while nothing is shown.
    Q_PROPERTY(QVariant prescription READ prescription NOTIFY prescriptionChanged)

public:
    explicit VisitPrescriptionPart(QObject *parent = nullptr);

    [[nodiscard]] const QString &patientId() const { return _patientId; }
    void setPatientId(const QString &patientId);
    [[nodiscard]] const QString &visitId() const { return _visitId; }
    void setVisitId(const QString &visitId);
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] bool hasLines() const { return _shown.has_value(); }
    [[nodiscard]] QVariant prescription() const;

    [[nodiscard]] static QString lineText(const PrescriptionItem &item);

Q_SIGNALS:
    void inputsChanged();
    void prescriptionChanged();

private:
    void bindContainer(ProviderContainer *container) override;
    void _bind();
    /// Takes a changed id and reads the prescription it now names.
    void _setInput(QString &field, const QString &value);
    void _show(std::optional<Prescription> prescription);

    QString _patientId;
    QString _visitId;
    ProviderSubscription _subscription;
    std::optional<Prescription> _shown;
};

} // namespace tovira
