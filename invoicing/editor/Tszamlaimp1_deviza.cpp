/*
 * Adds language, rate, currency and bank boxes to the header and keeps the lines' unit prices
 * matched to the header's currency and rate. m_priceBasis records the currency and rate the
 * existing prices are given in. When the rate or currency is changed, settlePriceBasis compares it
 * with the header's present basis and, if any line is priced, asks whether to convert every price.
 * A rate can be fetched from the central bank with the button, or automatically after the currency
 * or completion date changes when the settings ask for it. On "Kész", checkBeforeDone checks the
 * rate and settles the basis once more, and declining the conversion keeps the window open.
 */
#include "invoicing/editor/Tszamlaimp1_deviza.h"

#include "data/Format.h"
#include "data/SqlTable.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"
#include "platform/DbControls.h"
#include "platform/dbf/DbfTable.h"
#include "invoicing/rates/CentralBankRates.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>


Tszamlaimp1_deviza::Tszamlaimp1_deviza(AppContext &context, InvoiceSession &session, QWidget *parent)
    : InvoiceEditor(context, session, foreignCurrencyLayout(), parent)
{
    // The new boxes are bound straight to fields of the session's header dataset.
    Dataset *header = &session.header;
    ed_nyelv = named(new DbComboBox(header, QStringLiteral("NYELV"), {QStringLiteral("Angol")}),
                     QStringLiteral("ed_nyelv"));
    ed_arfolyam = named(new DbEdit(header, QStringLiteral("ARFOLYAM")), QStringLiteral("ed_arfolyam"));
    ed_arfolyam->setAlignment(Qt::AlignRight);
    ed_arfolyam->setMaximumWidth(ed_arfolyam->fontMetrics().horizontalAdvance(QStringLiteral("888 888,8888")) + 16);
    ed_devizakod = named(new DbComboBox(header, QStringLiteral("DEVIZAKOD"),
                                        {QStringLiteral("CHF"), QStringLiteral("EUR"), QStringLiteral("HUF"),
                                         QStringLiteral("Ft")}),
                         QStringLiteral("ed_devizakod"));
    // The owner's foreign bank account is the one offered; the invoice's own is shown.
    ed_bank = named(new DbComboBox(header, QStringLiteral("BANK"), {context.settings.eubank}),
                    QStringLiteral("ed_bank"));
    ed_bank->setMinimumWidth(ed_bank->fontMetrics().averageCharWidth() * 34);
    addHeaderBox(QStringLiteral("Nyelv"), ed_nyelv);
    addHeaderBox(QStringLiteral("Árfolyam"), ed_arfolyam);
    addHeaderBox(QStringLiteral("Devizakód"), ed_devizakod);
    addHeaderBox(QStringLiteral("Bankszámlaszám"), ed_bank);
    // The new boxes follow the due date in Tab order, in the order they were added.
    setTabOrder(dbe_fizhat, ed_nyelv);
    setTabOrder(ed_nyelv, ed_arfolyam);
    setTabOrder(ed_arfolyam, ed_devizakod);
    setTabOrder(ed_devizakod, ed_bank);
    // A rate that is no number only draws a message here; the basis is settled with whatever the
    // header holds.
    connect(ed_arfolyam, &QLineEdit::editingFinished, this, [this] {
        checkTypedRate();
        run([this] { settlePriceBasis(false); });
    });
    connect(ed_devizakod, &QComboBox::activated, this, [this] { run([this] { settlePriceBasis(false); }); });
    // The combo's text part exists only when it is editable; a typed currency is settled when its
    // editing ends.
    if (ed_devizakod->lineEdit())
        connect(ed_devizakod->lineEdit(), &QLineEdit::editingFinished, this,
                [this] { run([this] { settlePriceBasis(false); }); });

    bt_mnbarfolyam = named(new QPushButton(QStringLiteral("MNB árfolyam")), QStringLiteral("bt_mnbarfolyam"));
    bt_mnbarfolyam->setAccessibleName(QStringLiteral("A központi bank árfolyamának lekérése"));
    bt_mnbarfolyam->setToolTip(QStringLiteral("A központi bank hivatalos árfolyama a számla devizájára, a teljesítés "
                                              "napjára"));
    // Keeps the button from becoming the dialog's default and taking Enter pressed in the header
    // boxes.
    bt_mnbarfolyam->setAutoDefault(false);
    lb_mnbarfolyam = named(new QLabel, QStringLiteral("lb_mnbarfolyam"));
    addHeaderButton(bt_mnbarfolyam, lb_mnbarfolyam);
    connect(bt_mnbarfolyam, &QPushButton::clicked, this, [this] { fetchCentralBankRate(); });
    // Every header field change arrives here; fetchRateOnChange keeps only the currency and the
    // completion date.
    connect(header, &Dataset::fieldChanged, this, [this](int field) { fetchRateOnChange(field); });
    // The lines came from the stored invoice (or the new one's header): their prices are
    // given in the currency and at the rate the header holds now.
    m_priceBasis = headerBasis();
}


namespace {

// A rate as the user would type it: a decimal comma, no trailing zeros.
QString typedRate(double rate)
{
    // 385.5 becomes "385.500000", then "385.5" and "385,5"; 1 becomes "1.", then "1".
    QString text = QString::number(rate, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

void Tszamlaimp1_deviza::fetchCentralBankRate()
{
    run([this] {
        const QString currency = headerText(QStringLiteral("DEVIZAKOD")).trimmed();
        // A forint invoice gets rate 1 without asking the bank.
        if (currencyrules::isForint(currency)) {
            proposeRate(1);
            return;
        }
        const centralbank::RateSettings settings = centralbank::loadSettings(context().db);
        centralbank::RateClient client{QUrl(settings.address)};
        centralbank::ExchangeRates rates(context().db, client);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor also when rateOn throws, before run shows the error.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const centralbank::ValidRate rate = rates.rateOn(currency, session().header.date(QStringLiteral("TELJ_DAT")));
        proposeRate(rate.rate);
        // The label shows the date the returned rate was published, as given by the rate service.
        lb_mnbarfolyam->setText(QStringLiteral("MNB, %1").arg(rate.published.toString(QStringLiteral("yyyy.MM.dd."))));
    });
}

void Tszamlaimp1_deviza::proposeRate(double rate)
{
    // Passing through the same signals as typing means a fetched rate can also raise the
    // price-conversion question.
    const QString text = typedRate(rate);
    ed_arfolyam->setText(text);
    emit ed_arfolyam->textEdited(text);   // written into the header as a typed rate is
    emit ed_arfolyam->editingFinished();  // and followed up as one
}

void Tszamlaimp1_deviza::fetchRateOnChange(int field)
{
    const Dataset &header = session().header;
    const QString name = header.field(field).name;
    if (name.compare(QLatin1String("DEVIZAKOD"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("TELJ_DAT"), Qt::CaseInsensitive) != 0)
        return;
    // While a fetch is queued, further changes add no second one; a hidden window fetches nothing.
    if (!isVisible() || m_rateFetchQueued)
        return;
    // After the change is complete: a currency code is written as it is typed.
    m_rateFetchQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rateFetchQueued = false;
        const QString currency = headerText(QStringLiteral("DEVIZAKOD")).trimmed();
        // Only three capital letters count as a code, so a code still being typed, such as "EU",
        // asks for nothing.
        static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
        if (!code.match(currency).hasMatch() || currencyrules::isForint(currency)
            || !session().header.date(QStringLiteral("TELJ_DAT")).isValid())
            return; // nothing to ask for yet
        bool automatic = false;
        // A failing settings read shows its message and leaves automatic false.
        run([&] { automatic = centralbank::loadSettings(context().db).automatic; });
        if (automatic)
            fetchCentralBankRate();
    }, Qt::QueuedConnection);
}

currencyrules::PriceBasis Tszamlaimp1_deviza::headerBasis() const
{
    return {headerText(QStringLiteral("DEVIZAKOD")), session().header.value(QStringLiteral("ARFOLYAM"))};
}

InvoiceEditor::Layout Tszamlaimp1_deviza::foreignCurrencyLayout()
{
    Layout layout;
    layout.objectName = QStringLiteral("szamlaimp1_deviza");
    layout.caption = QStringLiteral("Devizás számla tételeit megjelenítő ablak");
    layout.itemColumnTitle = QStringLiteral("Cikk.kiv.");
    layout.teaorColumnTitle = QStringLiteral("ITJ");
    layout.valueCaption = QStringLiteral("Értéke ?");
    layout.valueMenuCaption = QStringLiteral("Bizonylat értékének kiszámítása");
    layout.rendmodLength = 40;
    layout.ratePickList = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("18"), QStringLiteral("25")};
    return layout;
}

bool Tszamlaimp1_deviza::hasPricedLine() const
{
    const Dataset &work = session().workList;
    const int price = work.fieldIndex(QStringLiteral("EGYSEGAR"));
    // A missing price field counts as no priced line.
    for (int row = 0; row < work.rowCount(); ++row)
        if (price >= 0 && work.valueAt(row, price).toDouble() != 0.0)
            return true;
    return false;
}

double Tszamlaimp1_deviza::itemPrice(double salePrice, double currentPrice) const
{
    // The first priced line is given in the currency and at the rate the header holds now.
    if (!hasPricedLine())
        m_priceBasis = headerBasis();
    return currencyrules::convertedPrice(salePrice, headerText(QStringLiteral("DEVIZAKOD")),
                                         session().header.value(QStringLiteral("ARFOLYAM")), currentPrice);
}

void Tszamlaimp1_deviza::checkTypedRate()
{
    const QString typed = ed_arfolyam->text().trimmed();
    // Empty text is accepted; only text that does not parse as a number draws the message.
    bool ok = typed.isEmpty();
    if (!ok)
        parseNumber(typed, &ok);
    if (ok)
        return;
    ed_arfolyam->refresh();
    context().dialogs.message(this, QStringLiteral("A(z) „%1” nem szám. Az árfolyam a deviza egy egységének "
                                                   "forintértéke, például 385,5.")
                                        .arg(typed));
}

bool Tszamlaimp1_deviza::checkBeforeDone()
{
    bool accepted = false;
    const bool ran = run([&] {
        const QString currency = headerText(QStringLiteral("DEVIZAKOD"));
        const currencyrules::RateCheck check =
            currencyrules::checkRate(currency, session().header.value(QStringLiteral("ARFOLYAM")));
        // Any result other than Ok draws its message, but only a missing foreign rate stops here;
        // a forint rate other than one is set to 1 and the check goes on.
        if (check != currencyrules::RateCheck::Ok)
            context().dialogs.message(this, currencyrules::rateMessage(check));
        if (check == currencyrules::RateCheck::ForeignRateMissing) {
            ed_arfolyam->setFocus();
            return; // no forint value can be worked out: the invoice stays open
        }
        if (check == currencyrules::RateCheck::ForintRateNotOne)
            setHeaderValue(QStringLiteral("ARFOLYAM"), 1);
        // Converted or nothing to convert accepts; declining the conversion (Kept) leaves the
        // window open, as the question tells the user.
        accepted = settlePriceBasis(true) != Conversion::Kept;
    });
    // A failed run also keeps the window open.
    return ran && accepted;
}

Tszamlaimp1_deviza::Conversion Tszamlaimp1_deviza::settlePriceBasis(bool onDone)
{
    // While the question is shown, a further call returns at once and does not ask again.
    if (m_settling)
        return Conversion::None;
    const currencyrules::PriceBasis current = headerBasis();
    const std::optional<double> factor = currencyrules::conversionFactor(m_priceBasis, current);
    if (!factor) {
        // An old basis without a forint value (a foreign currency without a rate): the
        // prices are what was typed under the present currency.
        if (currencyrules::forintsPerUnit(current.currency, current.rate))
            m_priceBasis = current;
        return Conversion::None;
    }
    if (*factor == 1.0) {
        m_priceBasis = current;
        return Conversion::None;
    }
    Dataset &work = session().workList;
    const int price = work.requireField(QStringLiteral("EGYSEGAR"));
    QList<int> priced;
    for (int row = 0; row < work.rowCount(); ++row)
        if (work.valueAt(row, price).toDouble() != 0.0)
            priced << row;
    // With no priced line nothing is asked: the present basis is simply taken over.
    if (priced.isEmpty()) {
        m_priceBasis = current;
        return Conversion::None;
    }
    // A forint basis shows the code alone, a foreign one the code and its rate, such as "EUR,
    // árfolyam 385,5".
    const auto basisText = [](const currencyrules::PriceBasis &basis) {
        return currencyrules::isForint(basis.currency)
                   ? basis.currency.trimmed()
                   : QStringLiteral("%1, árfolyam %2").arg(basis.currency.trimmed(), formatNumber(basis.rate.toDouble()));
    };
    const QString question =
        QStringLiteral("A számla %1 tételének egységára %2 szerint van megadva, a számla most %3.\n"
                       "Átszámítsam minden tétel egységárát a régi árfolyamról az újra?\n%4")
            .arg(priced.size())
            .arg(basisText(m_priceBasis), basisText(current),
                 onDone ? QStringLiteral("(Nem: a számla nyitva marad, az egységárak kézzel javíthatók.)")
                        : QStringLiteral("(Nem: az egységárak változatlanok maradnak.)"));
    m_settling = true;
    const auto settled = qScopeGuard([this] { m_settling = false; });
    const bool convert = context().dialogs.confirm(this, question);
    m_priceBasis = current; // either answer: the prices now stand for the present currency
    if (!convert)
        return Conversion::Kept;
    // Converting moves the work list's current row, so it is put back after the loop.
    const int currentRow = work.currentRow();
    for (int row : std::as_const(priced)) {
        work.moveTo(row);
        work.edit();
        // Each priced line is edited and posted separately, so every new price is saved into the
        // work file.
        work.setValue(price, currencyrules::convertedByFactor(work.value(price).toDouble(), *factor));
        work.post();
    }
    work.moveTo(currentRow);
    // Totals are worked out again from the converted prices.
    computeTotals();
    return Conversion::Converted;
}

void Tszamlaimp1_deviza::gridClicked(int column)
{
    // In this editor a click in the ITJ column opens the TEAOR list; other columns go to the base
    // handling.
    if (column == ColTeaor)
        pickTeaor();
    else
        InvoiceEditor::gridClicked(column);
}

std::unique_ptr<QDialog> makeForeignCurrencyInvoiceEditor(AppContext &context, InvoiceSession &session,
                                                          QWidget *parent)
{
    // The factory of the foreign-currency register, returning the editor as a QDialog like the
    // domestic one.
    return std::make_unique<Tszamlaimp1_deviza>(context, session, parent);
}
