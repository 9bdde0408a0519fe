#pragma once

#include "models/patient.h"
#include "models/prescription.h"
#include "models/visit.h"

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

/// The new-visit screen's state: busy flag, failure text, the saved visit.
struct VisitCreationState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Visit> visit;
};

/// The prescription builder's state: busy flag, failure text, the saved prescription.
struct PrescriptionCreationState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Prescription> prescription;
};

} // namespace tovira
