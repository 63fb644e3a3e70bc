/*
 * Window-free invoice arithmetic and texts: numbering, long numbers, rounding through money, the
 * paid mark, VAT rate labels, derived header fields, totals and the copy marking. totals and
 * vatSummary both turn the lines into money::Line and take money::rateSummary, so their per-rate
 * figures agree. deriveHeader works from stored bases instead, with its own percentages.
 */
#include "invoicing/InvoiceRules.h"

#include "data/Format.h"
#include "invoicing/Money.h"

#include <cmath>

namespace invoicerules {

QString nextInvoiceNumber(const QString &lastNumber, bool tableEmpty, const QString &year, bool specialCases)
{
    QString sequence = QStringLiteral("00000");
    if (!tableEmpty) {
        // The sequence is the five characters after the fifth one. It restarts when the last
        // number is empty or its sixth character is a space. For example, "xxxx-00041" gives
        // "00041", so the next number is year + "-00042".
        const bool restart = specialCases && (lastNumber.isEmpty() || lastNumber.mid(5, 1) == QLatin1String(" "));
        if (!restart)
            sequence = lastNumber.mid(5, 5);
    }
    bool ok = false;
    const qint64 number = sequence.trimmed().toLongLong(&ok);
    // A sequence that is blank or not a number, such as "ab12 ", stops the numbering with a
    // UserError instead of guessing.
    if (!ok || sequence.trimmed().isEmpty())
        throw UserError(QStringLiteral("A(z) „%1” számlaszám sorszáma („%2”) nem szám, a következő számlaszám nem "
                                     "állapítható meg. Nem került mentésre semmi.")
                          .arg(lastNumber, sequence));
    return year + QLatin1Char('-') + zeropad(number + 1, 5);
}

QString longInvoiceNumber(const QString &number, const QString &seriesTag, const QString &seriesMark)
{
    QString result = number + QLatin1Char('/') + seriesTag;
    if (!seriesMark.isEmpty())
        result += QLatin1Char('/') + seriesMark;
    return result;
}

double roundHalfEven(double value)
{
    return money::wholeHalfEven(value);
}

double otrekerekites(double amount)
{
    return money::cashRounded(amount);
}

QString paidMark(const QDate &paymentDate, const QString &paymentMethod)
{
    // A date counts as paid only when its formatted text starts with "2". Otherwise a payment
    // method starting with "K" marks the invoice paid.
    const bool paidDate = formatDate(paymentDate).startsWith(QLatin1Char('2'));
    return paidDate || paymentMethod.startsWith(QLatin1Char('K')) ? QStringLiteral("F") : QString();
}

QString rateText(double rate)
{
    // The rates are compared exactly; any other rate gives an empty text.
    if (rate == 0)
        return QStringLiteral("TAM");
    if (rate == 5)
        return QStringLiteral(" 5%");
    if (rate == 18)
        return QStringLiteral("18%");
    if (rate == 27)
        return QStringLiteral("27%");
    return {};
}

DerivedHeader deriveHeader(double szamlft, double afaErtek, double mindosszesen, double alap0, double alap5,
                           double alap18, double alap27)
{
    DerivedHeader d{};
    d.brutto_ertek = szamlft + afaErtek;
    d.afa0 = 0;
    // For example, a base of 1000 at 5% gives 50 VAT and a total of 1050.
    d.afa5 = alap5 / 100 * 5;
    d.afa18 = alap18 / 100 * 18;
    d.afa27 = alap27 / 100 * 27;
    d.ossz0 = alap0;
    d.ossz5 = alap5 / 100 * 105;
    d.ossz18 = alap18 / 100 * 118;
    d.ossz27 = alap27 / 100 * 127;
    // The rounding difference is the gross minus the stored grand total, rounded half to even. For
    // example, 1002 against 1000 gives 2.
    d.kerekites = roundHalfEven(d.brutto_ertek - mindosszesen);
    return d;
}

namespace {

QVector<money::Line> moneyLines(const QVector<Line> &lines)
{
    QVector<money::Line> result;
    result.reserve(lines.size());
    for (const Line &line : lines)
        result.push_back({line.quantity, line.unitPrice, line.rate});
    return result;
}

} // namespace

Totals totals(const QVector<Line> &lines, bool cashRounding)
{
    Totals t;
    const QVector<money::RateRow> rows = money::rateSummary(moneyLines(lines));
    for (const money::RateRow &row : rows) {
        const double rate = row.ratePercent;
        // Rates other than 0, 5, 18, 25 and 27 still count in net and VAT but fill no base field.
        double *base = rate == 0 ? &t.alap0 : rate == 5 ? &t.alap5 : rate == 18 ? &t.alap18
                     : rate == 25 ? &t.alap25 : rate == 27 ? &t.alap27 : nullptr;
        if (base)
            *base = row.figures.net;
    }
    const money::Figures sum = money::total(rows);
    t.net = sum.net;
    t.vat = sum.vat;
    // The gross is cash-rounded only when asked for.
    t.gross = cashRounding ? money::cashRounded(sum.gross) : sum.gross;
    return t;
}

QVector<VatRow> vatSummary(const QVector<Line> &lines)
{
    QVector<VatRow> rows;
    for (const money::RateRow &row : money::rateSummary(moneyLines(lines)))
        rows.push_back({row.ratePercent, row.figures.net, row.figures.vat, row.figures.gross});
    return rows;
}

CopyMarking copyMarking(int earlierPrints, int copies, bool singleSheets)
{
    const QString made = QStringLiteral("Készült %1 példányban.").arg(copies);
    // Without single sheets the first line says how many copies were made and the second line is
    // empty.
    if (!singleSheets)
        return {made, QString()};
    QString sor1 = earlierPrints == 0 ? QStringLiteral(" Eredeti példány.")
                                      : QStringLiteral("%1. példány.").arg(earlierPrints);
    // For example, with 0 earlier prints and 2 copies the first line is " Eredeti példány.". With
    // 3 earlier prints and 2 copies it becomes "2. hiteles másolat.".
    if (copies <= earlierPrints)
        sor1 = QStringLiteral("%1. hiteles másolat.").arg(earlierPrints + 1 - copies);
    return {sor1, made};
}

bool isTransfer(const QString &paymentMethod)
{
    // Characters two to four are compared, so "Átutalás" matches through its "tut".
    return paymentMethod.mid(1, 3) == QStringLiteral("tut");
}

} // namespace invoicerules
