#pragma once

#include "models/prescription.h"
#include "models/visit.h"

#include <QString>

#include <optional>

namespace tovira {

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
