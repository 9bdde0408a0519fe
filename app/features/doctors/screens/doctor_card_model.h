#pragma once

#include "features/doctors/providers/doctor_list_model.h"

namespace tovira {

/// The doctors page's rows: the doctor list with each card's title and subtitle.
class DoctorCardModel : public DoctorListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the doctors page.")

public:
    enum CardRoles { DisplayNameRole = IsActiveRole + 1, SubtitleRole };

    using DoctorListModel::DoctorListModel;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The non-empty ones of qualification and phone, joined with " • ".
    [[nodiscard]] static QString subtitle(const Doctor &doctor);
};

} // namespace tovira
