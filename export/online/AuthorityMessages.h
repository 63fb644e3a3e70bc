#pragma once

#include <QString>

namespace online {

// Hungarian words for an error or validation code of the authority, with what to do. A code
// without words of its own keeps the authority's text and names the code.
QString describeAuthorityMessage(const QString &code, const QString &authorityText);

} // namespace online
