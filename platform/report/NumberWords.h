#pragma once

#include <QString>

// A whole number written out in Hungarian words, as on an invoice's "Azaz: ..." line:
// 13750 gives "tizenháromezer-hétszázötven"; numbers above 2000 are grouped with hyphens.
QString numberInWords(qint64 number);

// An amount as it is printed with two decimals, in words: 2519.99 gives
// "kétezer-ötszáztizenkilenc egész kilencvenkilenc század", 2520 "kétezer-ötszázhúsz".
QString amountInWords(double amount);
