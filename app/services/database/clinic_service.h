#pragma once

#include "models/clinic.h"
#include "services/database/remote_table.h"

namespace tovira {

/// Reads the clinic record and gives it a new invite code, directly on the backend.
class ClinicService
{
public:
    /// The 32 characters of invite codes: capitals without I and O, then 2 to 9.
    static constexpr QStringView inviteAlphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr int inviteCodeLength = 8;

    explicit ClinicService(SupabaseClient &client);

    /// The clinic with that id; a missing one fails (exactly one row is asked for).
    [[nodiscard]] QCoro::Task<Clinic> getClinic(QString id) const;
    /// Writes one new code, unchecked against other clinics, and answers the updated clinic.
    [[nodiscard]] QCoro::Task<Clinic> regenerateInviteCode(QString clinicId) const;

    /// 8 characters drawn uniformly from the alphabet with the system's secure generator.
    [[nodiscard]] static QString _generateInviteCode();

private:
    SupabaseClient *_client;
    RemoteTable _clinics;
};

} // namespace tovira
