#pragma once

#include "data/SystemSettings.h"

#include <QString>

// The company of the first-run settings row: a demonstration owner that the user is to
// replace with the own one in the settings window.
namespace firstrun {

inline const QString kOwner = QStringLiteral("Demó KFT ");
inline const QString kTaxNumber = QStringLiteral("12345678-1-11");

// True while the settings still name the first-run company.
inline bool holdsFirstRunCompany(const SystemSettings &settings)
{
    return settings.TULAJDONOS.trimmed() == kOwner.trimmed() && settings.ADOSZAM.trimmed() == kTaxNumber;
}

} // namespace firstrun
