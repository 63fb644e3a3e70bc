/*
 * Holds the rules the invoice editor applies to its datasets. Items come from the item table
 * either by row or by barcode, a VAT case is proposed for them, and `fillLine` writes them into
 * the work list. `totalsPass` stamps the invoice number on every line and sums the lines, and
 * `writeTotals` puts the sums on the header. Every header write goes through `setHeaderValue`,
 * which puts the header into editing first. The customer's data, country and dates are taken onto
 * the header by `takeCustomer` and `copyCustomerAddress`.
 */
#include "invoicing/editor/EditorRules.h"

#include "data/ControlsOff.h"
#include "data/Countries.h"
#include "data/Database.h"
#include "data/Dataset.h"
#include "data/UserError.h"

#include <QVector>

namespace invoiceeditor {

namespace {

const QString kItemCaseColumn = QStringLiteral("afa_eset");
const QString kWorkListCaseField = QStringLiteral("AFAESET");

// The customer's country onto the header, where both keep one: HU where not given, the
// member state of an EU VAT number where left at HU.
void copyCustomerCountry(Dataset &header, const Dataset &customer)
{
    const QString headerField = QStringLiteral("r_orszagkod");
    const QString customerField = QStringLiteral("orszagkod");
    // The country is copied only when both datasets have their column, so a database without these
    // columns is left as it is.
    if (header.fieldIndex(headerField) < 0 || customer.fieldIndex(customerField) < 0)
        return;
    setHeaderValue(header, headerField,
                   countries::proposedCountry(customer.value(QStringLiteral("ADOSZAM")).toString(),
                                              customer.value(customerField).toString()));
}

} // namespace

QString barcodeText(const QString &typed)
{
    static const QChar oUmlaut(0x00F6); // ö
    QString text = typed;
    // Each "ö" becomes the digit 0; the search resumes after the replaced position.
    qsizetype at = text.indexOf(oUmlaut);
    while (at >= 0) {
        text = text.left(at) + QLatin1Char('0') + text.mid(at + 1, 100);
        at = text.indexOf(oUmlaut, at + 1);
    }
    return text;
}

std::optional<int> vatRate(const QString &vatText)
{
    bool ok = false;
    // Only a whole number is accepted, blanks trimmed: "27" gives 27, while "5.5" or an empty text
    // gives nothing.
    const int rate = vatText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return rate;
}

ItemRecord itemFrom(const Dataset &items)
{
    ItemRecord item;
    item.kod = items.value(QStringLiteral("KOD")).toString();
    item.nev = items.value(QStringLiteral("NEV")).toString();
    item.itj = items.value(QStringLiteral("ITJSZTJ")).toString();
    item.afa = items.value(QStringLiteral("AFA")).toString();
    item.megyseg = items.value(QStringLiteral("MEGYSEG")).toString();
    item.eladar = items.number(QStringLiteral("ELADAR"));
    // Without the column, the item has no case, which reads as None.
    if (items.fieldIndex(kItemCaseColumn) >= 0)
        item.afaEset = items.value(kItemCaseColumn).toString();
    return item;
}

std::optional<ItemRecord> findItemByBarcode(const Database &db, const QString &barcode)
{
    // When several items share a barcode, the earliest row wins; no match gives nothing.
    Statement query = db.prepare(QStringLiteral("SELECT KOD, NEV, ITJSZTJ, AFA, MEGYSEG, ELADAR, afa_eset FROM cikktorzs "
                                                "WHERE VONALKOD = ?1 ORDER BY rowid LIMIT 1"));
    query.bind(1, barcode);
    if (!query.step())
        return std::nullopt;
    ItemRecord item;
    item.kod = query.columnText(0);
    item.nev = query.columnText(1);
    item.itj = query.columnText(2);
    item.afa = query.columnText(3);
    item.megyseg = query.columnText(4);
    item.eladar = query.columnDouble(5);
    item.afaEset = query.columnText(6);
    return item;
}

vatcase::Case proposedLineCase(const ItemRecord &item, const Dataset &header, bool sellerExempt)
{
    // A field the header lacks reads as empty, so a missing country counts as a domestic buyer.
    const auto text = [&header](const QString &field) {
        return header.fieldIndex(field) >= 0 ? header.value(field).toString() : QString();
    };
    const vatcase::BuyerKind buyer =
        vatcase::buyerKind(text(QStringLiteral("AVADOSZAM")), text(QStringLiteral("r_orszagkod")));
    const std::optional<int> rate = vatRate(item.afa);
    // An unreadable rate is proposed as 0 here, but `fillLine` then refuses that item.
    return vatcase::proposedCase(vatcase::fromCode(item.afaEset).value_or(vatcase::Case::None), rate.value_or(0),
                                 buyer, sellerExempt);
}

void fillLine(Dataset &workList, const ItemRecord &item, const QString &invoiceNumber, double unitPrice,
              vatcase::Case lineCase)
{
    const std::optional<int> rate = vatRate(item.afa);
    // The check comes before `edit`, so a refused item leaves the work list untouched.
    if (!rate)
        throw UserError(QStringLiteral("A(z) „%1” cikk ÁFA-kulcsa („%2”) nem egész szám, ezért a cikk nem vehető fel "
                                     "a számlára. Javítsa az ÁFA-kulcsot a cikktörzsben.")
                          .arg(item.kod.trimmed(), item.afa.trimmed()));
    workList.edit();
    workList.setValue(QStringLiteral("NEV"), item.nev);
    workList.setValue(QStringLiteral("ITJ"), item.itj);
    // A line with a case is written at rate 0: an item at 27 given KBAET gets AFA 0 and AFAESET
    // "KBAET".
    workList.setValue(QStringLiteral("AFA"), lineCase == vatcase::Case::None ? double(*rate) : 0.0);
    if (workList.fieldIndex(kWorkListCaseField) >= 0)
        workList.setValue(kWorkListCaseField, vatcase::code(lineCase));
    workList.setValue(QStringLiteral("KESZLET"), 1.0);
    workList.setValue(QStringLiteral("MEGYSEG"), item.megyseg);
    workList.setValue(QStringLiteral("CIKKSZAM"), item.kod);
    workList.setValue(QStringLiteral("KOD"), invoiceNumber);
    workList.setValue(QStringLiteral("EGYSEGAR"), unitPrice);
    workList.post();
}

invoicerules::Totals totalsPass(Dataset &workList, const QString &invoiceNumber, bool cashRounding)
{
    // A pending edit is committed first, so the sums include it.
    workList.post();
    const int kod = workList.requireField(QStringLiteral("KOD"));
    const int quantity = workList.requireField(QStringLiteral("KESZLET"));
    const int price = workList.requireField(QStringLiteral("EGYSEGAR"));
    const int rate = workList.requireField(QStringLiteral("AFA"));

    QVector<invoicerules::Line> lines;
    lines.reserve(workList.rowCount());
    {
        const ControlsOff controlsOff(workList, ControlsOff::KeepCurrentRow);
        for (workList.first(); !workList.eof(); workList.next()) {
            // Saving a row that already carries the number would write the same bytes.
            if (workList.value(kod).toString() != invoiceNumber) {
                workList.edit();
                workList.setValue(kod, invoiceNumber);
                workList.post();
            }
            lines.append({workList.value(quantity).toDouble(), workList.value(price).toDouble(),
                          workList.value(rate).toDouble()});
        }
    }
    // The sums come only from quantity, unit price and rate; the stored case plays no part.
    return invoicerules::totals(lines, cashRounding);
}

void writeTotals(Dataset &header, const invoicerules::Totals &totals)
{
    // This write puts the header into editing, and the plain `setValue` calls below rely on that.
    setHeaderValue(header, QStringLiteral("SZAMLFT"), totals.net);
    header.setValue(QStringLiteral("AFA_ERTEK"), totals.vat);
    header.setValue(QStringLiteral("MINDOSSZESEN"), totals.gross);
    header.setValue(QStringLiteral("ALAP0"), totals.alap0);
    header.setValue(QStringLiteral("ALAP5"), totals.alap5);
    header.setValue(QStringLiteral("ALAP18"), totals.alap18);
    header.setValue(QStringLiteral("ALAP27"), totals.alap27);
}

int removeZeroQuantityRows(Dataset &workList)
{
    workList.post();
    const int quantity = workList.requireField(QStringLiteral("KESZLET"));
    int removed = 0;
    // Runs with `controlsOff` held for the whole walk; the row afterwards is the first one, set
    // below.
    const ControlsOff controlsOff(workList);
    workList.first();
    while (!workList.isEmpty() && !workList.eof()) {
        // After a removal the loop does not call `next` and reads the row now current, so two zero
        // rows in a row are both removed.
        if (workList.value(quantity).toDouble() == 0.0) {
            const bool lastRow = workList.currentRow() == workList.rowCount() - 1;
            workList.remove();
            ++removed;
            // Removing the last row leaves no row to move onto, so the loop ends.
            if (lastRow)
                break;
        } else {
            workList.next();
        }
    }
    if (!workList.isEmpty())
        workList.first();
    return removed;
}

void setHeaderValue(Dataset &header, const QString &field, const QVariant &value)
{
    // `edit` is called only when the header is not yet editing, so a run of writes shares one
    // edit.
    if (!header.isEditing())
        header.edit();
    header.setValue(field, value);
}

void takeCustomer(Dataset &header, const Dataset &customer, const QDate &today)
{
    const QList<QPair<const char *, const char *>> copied = {
        {"AVKOD", "KOD"},       {"AVNEV1", "NEV1"},   {"AVNEV2", "NEV2"},       {"AVCIM", "CIM"},
        {"AVIRSZAM", "IRSZAM"}, {"AVVAROS", "VAROS"}, {"AVADOSZAM", "ADOSZAM"},
    };
    for (const auto &[to, from] : copied)
        setHeaderValue(header, QString::fromLatin1(to), customer.value(QString::fromLatin1(from)));
    copyCustomerCountry(header, customer);

    // A missing date or one before 2000 resets issue, fulfilment and payment dates together to
    // today.
    QDate datum = header.date(QStringLiteral("DATUM"));
    if (!datum.isValid() || datum.year() < 2000) {
        datum = today;
        for (const char *field : {"DATUM", "TELJ_DAT", "FIZ_HAT"})
            setHeaderValue(header, QString::fromLatin1(field), today);
    }

    const QString fizmod = customer.value(QStringLiteral("FIZMOD")).toString();
    // A blank payment mode on the customer keeps the header's own, and the transfer check below
    // reads the header's value after that.
    if (!fizmod.trimmed().isEmpty())
        setHeaderValue(header, QStringLiteral("FIZMOD"), fizmod);
    if (invoicerules::isTransfer(header.value(QStringLiteral("FIZMOD")).toString()))
        setHeaderValue(header, QStringLiteral("FIZ_HAT"), datum.addDays(customer.integer(QStringLiteral("ATUT_HAT"))));
}

void copyCustomerAddress(Dataset &header, const Dataset &customer)
{
    for (const char *field : {"r_irszam", "r_varos", "r_kerulet", "r_cimnev", "r_jelleg", "r_hazszam", "r_epulet",
                              "r_lepcsohaz", "r_szint", "r_ajto"}) {
        const QString name = QString::fromLatin1(field);
        setHeaderValue(header, name, customer.value(name));
    }
    copyCustomerCountry(header, customer);
    // The name, address and postcode are overwritten too; the customer code and tax number are
    // not.
    setHeaderValue(header, QStringLiteral("AVNEV1"), customer.value(QStringLiteral("NEV1")));
    setHeaderValue(header, QStringLiteral("AVCIM"), customer.value(QStringLiteral("CIM")));
    setHeaderValue(header, QStringLiteral("AVIRSZAM"), customer.value(QStringLiteral("IRSZAM")));
}

} // namespace invoiceeditor
