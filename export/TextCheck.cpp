#include "export/TextCheck.h"

namespace navexport {

namespace {

// XML 1.0 takes the tab, the line feed and the carriage return of the C0 controls, and
// neither of the two noncharacters at the end of the basic plane.
bool xmlRefuses(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

} // namespace

QString textFault(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0xFFFD)
            return QStringLiteral("(„%1”) érvénytelen, nem UTF-8 kódolású bájtot tartalmaz a(z) %2. karakter helyén")
                .arg(text.toString())
                .arg(i + 1);
        if (xmlRefuses(c))
            return QStringLiteral("(„%1”) vezérlőkaraktert (kód: %2) tartalmaz a(z) %3. karakter helyén, amely nem "
                                  "írható az export fájlba")
                .arg(text.toString().replace(QChar(c), QLatin1Char('?')))
                .arg(int(c))
                .arg(i + 1);
    }
    return {};
}

} // namespace navexport
