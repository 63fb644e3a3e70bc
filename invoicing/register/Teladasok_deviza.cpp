/*
 * Builds the foreign-currency invoice register on top of the shared InvoiceRegister.
 * foreignCurrencyLook copies the domestic look and then adjusts captions, columns and preview
 * options through changeColumn. The constructor hands that look and InvoiceKind::foreignCurrency()
 * to the base class. The overrides fill a new header with currency defaults, extend the fields a
 * storno takes over, and add three forint fields that the header computes row by row from
 * ARFOLYAM, SZAMLFT and AFA_ERTEK through currencyrules::forintEquivalents.
 */
#include "invoicing/register/Teladasok_deviza.h"

#include "invoicing/CurrencyRules.h"
#include "invoicing/register/Teladasok.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

namespace {

const QString kAmount = QStringLiteral("0.00");

// Replaces the column of a field, or removes it when `title` is empty.
void changeColumn(QVector<DatasetModel::Column> &columns, const QString &field, const QString &title,
                  const QString &format = {})
{
    // Field names match without regard to case, and only the first matching column is touched; a
    // field with no column leaves the list unchanged.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (title.isEmpty()) {
            // Returning right after the removal means the index that shifted down is never read
            // again.
            columns.remove(i);
        } else {
            columns[i].field = field;
            columns[i].title = title;
            // An empty `format` clears whatever format the domestic column had, so the
            // "cteljesitve" column ends up with no display format.
            columns[i].displayFormat = format;
        }
        return;
    }
}

currencyrules::ForintAmounts forintAmounts(const Dataset &header)
{
    // Each calculated forint field calls this for the row being read, so the three fields make
    // three separate calls per header row.
    return currencyrules::forintEquivalents(header.number(QStringLiteral("ARFOLYAM")),
                                            header.number(QStringLiteral("SZAMLFT")),
                                            header.number(QStringLiteral("AFA_ERTEK")));
}

} // namespace

RegisterLook Teladasok_deviza::foreignCurrencyLook()
{
    // Columns not named below keep the domestic title, format and position.
    RegisterLook look = Teladasok::domesticLook();
    look.caption = QStringLiteral("Devizás számlák növekvő sorrendben");
    look.previewCaption = QStringLiteral("Előlnézet");
    changeColumn(look.headerColumns, QStringLiteral("kerekites"), {});
    changeColumn(look.headerColumns, QStringLiteral("MINDOSSZESEN"), QStringLiteral("Bruttó érték"), kAmount);
    changeColumn(look.headerColumns, QStringLiteral("AFA_ERTEK"), QStringLiteral("ÁFA értéke"), kAmount);
    changeColumn(look.headerColumns, QStringLiteral("cteljesitve"), QStringLiteral("F"));
    changeColumn(look.financeColumns, QStringLiteral("ALAP27"), {});
    changeColumn(look.lineColumns, QStringLiteral("CIKKSZAM"), QStringLiteral("Cikksz."));
    look.paymentBoxField = QStringLiteral("steljesitve");
    look.paymentBoxLength = 12;
    look.previewButtons = Report::FullPreviewButtons;
    look.workListAvkodFromHeader = true;
    return look;
}

Teladasok_deviza::Teladasok_deviza(AppContext &context, InvoiceEditorFactory editorFactory, QWidget *parent)
    : InvoiceRegister(context, InvoiceKind::foreignCurrency(), foreignCurrencyLook(), std::move(editorFactory), parent)
{
    nameWindow(this, QStringLiteral("eladasok_deviza"));
}

void Teladasok_deviza::fillNewHeader(Dataset &header)
{
    header.setValue(QStringLiteral("NYELV"), QStringLiteral("Angol"));
    header.setValue(QStringLiteral("ARFOLYAM"), 1);
    header.setValue(QStringLiteral("BANK"), m_context.settings.eubank);
    header.setValue(QStringLiteral("DEVIZAKOD"), QStringLiteral("EUR"));
}

QStringList Teladasok_deviza::stornoCarriedFields() const
{
    // The base fields come first and the three currency fields are appended after them.
    return InvoiceRegister::stornoCarriedFields()
           << QStringLiteral("ARFOLYAM") << QStringLiteral("DEVIZAKOD") << QStringLiteral("BANK");
}

void Teladasok_deviza::addHeaderCalculations(SqlTable &header)
{
    using Part = double currencyrules::ForintAmounts::*;
    const std::pair<const char *, Part> amounts[] = {
        {"szamlft_ft", &currencyrules::ForintAmounts::net},
        {"afa_ertek_ft", &currencyrules::ForintAmounts::vat},
        {"brutto_ertek_ft", &currencyrules::ForintAmounts::gross},
    };
    // Each field is added only once, so a repeated call leaves the header as it was.
    for (const auto &[field, part] : amounts) {
        if (header.fieldIndex(QLatin1String(field)) >= 0)
            continue; // the tables were opened before
        // The lambda captures only the member pointer, so every field reads its own part (net, vat
        // or gross) from amounts computed afresh for that row.
        header.addCalculatedField({QLatin1String(field), FieldKind::Float},
                                  [part](const Dataset &h) { return forintAmounts(h).*part; });
    }
}
