#pragma once

#include "models/patient.h"

#include <QString>

#include <optional>

namespace tovira {

/// The registration screen's state: busy flag, failure text, the registered patient.
struct PatientRegistrationState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Patient> patient;
};

/// The edit screen's state: busy flag, failure text, the saved patient.
struct PatientEditState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Patient> patient;
};

} // namespace tovira
