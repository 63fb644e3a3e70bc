#pragma once

#include <QString>

// Texts of the main window's three status lines.
namespace statustexts {

inline QString barcode(bool on)
{
    return on ? QStringLiteral("Vonalkód keresés: bekapcsolva.") : QStringLiteral("Vonalkód keresés: kikapcsolva.");
}

// True LEPORELLO means single sheets, not continuous paper.
inline QString paper(bool singleSheets)
{
    return singleSheets ? QStringLiteral("Nyomtatás: egy lapos papirra. ") : QStringLiteral("Nyomtatás: leporellóra.");
}

inline QString discount(bool visible)
{
    return visible ? QStringLiteral("A kedvezmény: látható.") : QStringLiteral("A kedvezmény: nem látható.");
}

} // namespace statustexts
