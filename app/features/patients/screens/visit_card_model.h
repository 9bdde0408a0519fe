#pragma once

#include "features/patients/providers/patient_list_models.h"

#include <QStringList>

namespace tovira {

/// The profile's visit cards: the visit list with each card's date, follow-up tag and vitals.
class VisitCardModel : public VisitListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient profile page.")

public:
    enum CardRoles { DateTextRole = DoctorIdRole + 1, FollowUpTextRole, VitalsRole, VisitIdRole };

    using VisitListModel::VisitListModel;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Day with two digits, the English month abbreviation and the year: "05-Mar-2025".
    [[nodiscard]] static QString dateText(const DateTime &value);
    /// "Follow-up: 5/3/2025"; empty without a follow-up date.
    [[nodiscard]] static QString followUpText(const Visit &visit);
    /// "BP: ", "Pulse: " and "Temp: " with their values, for the non-empty ones, in that order.
    [[nodiscard]] static QStringList vitals(const Visit &visit);
};

} // namespace tovira
