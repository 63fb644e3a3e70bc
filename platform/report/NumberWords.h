#pragma once

#include <QString>

// A whole number written out in Hungarian words, as on an invoice's "Azaz: ..." line:
// 13750 gives "tizenháromezer-hétszázötven"; numbers above 2000 are grouped with hyphens.
QString numberInWords(qint64 number);
