#include "masters/customers/CustomerRules.h"

#include "data/Database.h"
#include "data/Format.h"

#include <algorithm>
#include <vector>

namespace customers {

namespace {

// A code made of decimal digits only (blanks around it allowed), as a number.
bool codeNumber(const QString &code, qint64 *number)
{
    const QString digits = code.trimmed();
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    *number = digits.toLongLong();
    return true;
}

} // namespace

CodeProposal nextCode(const QStringList &codes)
{
    // The last code in code order must be a number, as the list shows it last.
    QString last;
    for (const QString &code : codes) {
        if (code > last)
            last = code;
    }
    qint64 number = 0;
    if (!last.trimmed().isEmpty() && !codeNumber(last, &number)) {
        return {{},
                QStringLiteral("Az utolsó ügyfél sorszáma („%1”) nem szám, ezért nem adható új sorszám.\n"
                               "Javítsa ki ennek az ügyfélnek a sorszámát számjegyekre, és próbálja újra.")
                    .arg(last)};
    }

    qint64 highest = 0;
    std::vector<bool> used(size_t(kHighestCode) + 1, false);
    for (const QString &code : codes) {
        if (!codeNumber(code, &number))
            continue;
        highest = std::max(highest, number);
        if (number >= 1 && number <= kHighestCode)
            used[size_t(number)] = true;
    }
    if (highest < kHighestCode)
        return {zeropad(highest + 1, kCodeWidth), {}};

    // Past 99999 the code would not fit in its column: the first free code is offered.
    const auto free = std::find(used.begin() + 1, used.end(), false);
    if (free == used.end()) {
        return {{}, QStringLiteral("Elfogyott az ügyfelek sorszáma: a 00001 és 99999 közötti sorszámok "
                                   "mind foglaltak.")};
    }
    return {zeropad(qint64(free - used.begin()), kCodeWidth), {}};
}

QStringList storedCodes(Database &db)
{
    QStringList codes;
    Statement select = db.prepare(QStringLiteral("SELECT KOD FROM ugyfelek WHERE KOD IS NOT NULL"));
    while (select.step())
        codes << select.columnText(0);
    return codes;
}

QString joinAddress(const AddressParts &parts)
{
    const QList<QPair<QString, const char *>> elements = {
        {parts.kerulet, " ker."},    {parts.cimnev, ""},          {parts.jelleg, ""},
        {parts.hazszam, ""},         {parts.epulet, " ép."},      {parts.lepcsohaz, " lph."},
        {parts.szint, " em."},       {parts.ajto, " aj."},
    };
    QString line;
    for (const auto &[element, suffix] : elements) {
        // Elements converted from fixed-width files may carry padding: blanks around an
        // element are dropped, so that the parts stay separated by single blanks.
        const QString value = element.trimmed();
        if (!value.isEmpty())
            line += QLatin1Char(' ') + value + QString::fromUtf8(suffix);
    }
    // Leading and trailing blanks and control characters go.
    qsizetype begin = 0;
    qsizetype end = line.size();
    auto removable = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (begin < end && removable(line.at(begin)))
        ++begin;
    while (end > begin && removable(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

bool addressIncomplete(const QString &irszam, const QString &varos, const QString &cim, const QString &cimnev)
{
    return irszam.trimmed().isEmpty() || varos.trimmed().isEmpty() || cim.trimmed().isEmpty()
           || cimnev.trimmed().isEmpty();
}

QString addressWarning(Wording wording)
{
    const QStringList lines = {
        QStringLiteral("Hiányos az ügyfél címadata."),
        wording == Wording::Editor ? QStringLiteral("Kötelezően kitöltendő az irányítószám,a telepulés neve és a cím.")
                                   : QStringLiteral("Kötelezően kitöltendő az irányítószám,a település neve és a cím."),
        QStringLiteral("Ha másképp nem megy, a cimnév mezőnek tartalmaznia kell a teljes cím tartalmat."),
        QStringLiteral("A NAV elfogadja, de kéri törekedjenek a korrekt bontásra."),
    };
    return lines.join(QLatin1Char('\n'));
}

} // namespace customers
