#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <vector>
#include <optional>

// The rules of the audit data export, without windows or files: invoice types, the forms
// of the values written, the selection and the sums of one invoice.
namespace navexport {

// Namespace of the tax authority's 2013 invoice schema.
inline const QString kNamespace = QStringLiteral("http://schemas.nav.gov.hu/2013/szamla");

// ---- invoice types

// The tables read for one invoice type.
struct InvoiceType {
    QString code;          // BSZ, DEV, FAD, ESZ
    QString headerTable;
    QString lineTable;
};

// The two entries of the type selector; the first is the default.
inline const QString kDomesticSelector = QStringLiteral("/BSZ Belföldi számla");
inline const QString kForeignSelector = QStringLiteral("/DEV Devizás számla");

// Characters 2 to 4 of the selector text ("/DEV Devizás számla" gives "DEV").
QString typeCode(const QString &selectorText);
// The tables of a type code; none for an unknown code (the caller keeps its tables).
std::optional<InvoiceType> invoiceType(const QString &code);
InvoiceType domesticType();
// "nav_export_" + code + ".xml".
QString defaultFileName(const QString &code);

// ---- forms of the values written

// An amount: rounded to two decimals (money::cents), written in the
// shortest decimal form with a point: 12.5, 100, -7.25.
QByteArray amountText(double value);
// The same into `buffer` (at least kAmountChars long); returns the length.
inline constexpr int kAmountChars = 32;
int amountChars(double value, char *buffer);
// True when the text is a decimal the schema's amount type takes: at most 12 digits, of
// them at most 2 after the point.
bool fitsAmountType(const QByteArray &text);
bool fitsAmountType(const char *text, qsizetype length);
// A date as "2016-01-31" (the schema's form) or "2016.01.31" (the program's); empty when invalid.
QByteArray dateText(const QDate &date, char separator);
QByteArray schemaDate(const QDate &date);
// A text for element content, UTF-8, with &, < and > as entities.
QByteArray escaped(const QString &text);

// ---- selection

enum class Mode { ByDate, ByNumber };   // "datum", "sorszam"

// The range of one run, with the texts as typed. Both ends are included; texts are compared
// as texts, so only dates typed as "yyyy.mm.dd" compare chronologically.
struct Selection {
    Mode mode = Mode::ByDate;
    QString from;
    QString to;

    // `number` is the header's KOD, `dateText` its DATUM as "yyyy.mm.dd".
    bool contains(const QString &number, const QString &dateText) const;
};

// ---- sums of one invoice

struct RateGroup {
    double rate = 0;
    double net = 0;
    double vat = 0;
    double gross = 0;
};

// The amounts of one line as written in its line group, in forints: the printed line's
// figures (money::lineFigures), converted at the exchange factor (money::inForints); the
// unit price in forints to the fillér.
struct LineAmounts {
    double net, unitPrice, vat, gross;
};
LineAmounts lineAmounts(double quantity, double unitPrice, double rate, double exchangeFactor);

// The exchange factor of a header: its rate, or 1 when the rate is 0 or 1.
double exchangeFactor(double arfolyam);

// The groups and totals of one invoice: the sums of its written lines, a group for every
// rate, in ascending order of the rate.
class InvoiceSums {
public:
    void add(double rate, const LineAmounts &line);

    const std::vector<RateGroup> &groups() const { return m_groups; }
    double netTotal() const;
    double vatTotal() const;
    double grossTotal() const;

private:
    std::vector<RateGroup> m_groups;
};

} // namespace navexport
