#include "invoicing/editor/Tszamlaimp1_deviza.h"

#include "data/Format.h"
#include "masters/ListWindow.h"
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

#include <algorithm>

Tszamlaimp1_deviza::Tszamlaimp1_deviza(AppContext &context, InvoiceSession &session, QWidget *parent)
    : InvoiceEditor(context, session, foreignCurrencyLayout(), parent)
{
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
    setTabOrder(dbe_fizhat, ed_nyelv);
    setTabOrder(ed_nyelv, ed_arfolyam);
    setTabOrder(ed_arfolyam, ed_devizakod);
    setTabOrder(ed_devizakod, ed_bank);
    connect(ed_arfolyam, &QLineEdit::editingFinished, this, [this] { checkTypedRate(); });

    bt_mnbarfolyam = named(new QPushButton(QStringLiteral("MNB árfolyam")), QStringLiteral("bt_mnbarfolyam"));
    bt_mnbarfolyam->setAccessibleName(QStringLiteral("A központi bank árfolyamának lekérése"));
    bt_mnbarfolyam->setToolTip(QStringLiteral("A központi bank hivatalos árfolyama a számla devizájára, a teljesítés "
                                              "napjára"));
    bt_mnbarfolyam->setAutoDefault(false);
    lb_mnbarfolyam = named(new QLabel, QStringLiteral("lb_mnbarfolyam"));
    addHeaderButton(bt_mnbarfolyam, lb_mnbarfolyam);
    connect(bt_mnbarfolyam, &QPushButton::clicked, this, [this] { fetchCentralBankRate(); });
    connect(header, &Dataset::fieldChanged, this, [this](int field) { fetchRateOnChange(field); });
}

namespace {

// A rate as the user would type it: a decimal comma, no trailing zeros.
QString typedRate(double rate)
{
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
        if (currencyrules::isForint(currency)) {
            proposeRate(1);
            return;
        }
        const centralbank::RateSettings settings = centralbank::loadSettings(context().db);
        centralbank::RateClient client{QUrl(settings.address)};
        centralbank::ExchangeRates rates(context().db, client);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        const centralbank::ValidRate rate = rates.rateOn(currency, session().header.date(QStringLiteral("TELJ_DAT")));
        proposeRate(rate.rate);
        lb_mnbarfolyam->setText(QStringLiteral("MNB, %1").arg(rate.published.toString(QStringLiteral("yyyy.MM.dd."))));
    });
}

void Tszamlaimp1_deviza::proposeRate(double rate)
{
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
    if (!isVisible() || m_rateFetchQueued)
        return;
    // After the change is complete: a currency code is written as it is typed.
    m_rateFetchQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rateFetchQueued = false;
        const QString currency = headerText(QStringLiteral("DEVIZAKOD")).trimmed();
        static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
        if (!code.match(currency).hasMatch() || currencyrules::isForint(currency)
            || !session().header.date(QStringLiteral("TELJ_DAT")).isValid())
            return; // nothing to ask for yet
        bool automatic = false;
        run([&] { automatic = centralbank::loadSettings(context().db).automatic; });
        if (automatic)
            fetchCentralBankRate();
    }, Qt::QueuedConnection);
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

double Tszamlaimp1_deviza::itemPrice(double salePrice, double currentPrice) const
{
    const QVariant rate = session().header.value(QStringLiteral("ARFOLYAM"));
    const double price = currencyrules::convertedPrice(salePrice, rate, currentPrice);
    const int row = session().workList.currentRow();
    if (currencyrules::convertsPrices(rate))
        m_conversions.insert(row, {salePrice, rate.toDouble(), price});
    else
        m_conversions.remove(row); // the line's price is no conversion
    return price;
}

void Tszamlaimp1_deviza::checkTypedRate()
{
    const QString typed = ed_arfolyam->text().trimmed();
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
        if (check != currencyrules::RateCheck::Ok)
            context().dialogs.message(this, currencyrules::rateMessage(check));
        if (check == currencyrules::RateCheck::ForeignRateMissing) {
            ed_arfolyam->setFocus();
            return; // no forint value can be worked out: the invoice stays open
        }
        if (check == currencyrules::RateCheck::ForintRateNotOne)
            setHeaderValue(QStringLiteral("ARFOLYAM"), 1);
        accepted = settleStaleConversions();
    });
    return ran && accepted;
}

bool Tszamlaimp1_deviza::settleStaleConversions()
{
    Dataset &work = session().workList;
    const QVariant rate = session().header.value(QStringLiteral("ARFOLYAM"));
    const int price = work.requireField(QStringLiteral("EGYSEGAR"));
    QList<int> stale;
    for (auto it = m_conversions.cbegin(); it != m_conversions.cend(); ++it) {
        if (it.key() >= 0 && it.key() < work.rowCount()
            && currencyrules::isStale(it.value(), work.valueAt(it.key(), price).toDouble(), rate))
            stale << it.key();
    }
    if (stale.isEmpty())
        return true;
    const QString question =
        QStringLiteral("%1 tétel egységárát a program a számla egy korábbi árfolyamával számította át a cikk "
                       "forintos eladási árából, a számla árfolyama most %2.\nÁtszámítsam ezeket az egységárakat "
                       "a mostani árfolyammal?\n(Nem: a számla nyitva marad, az egységárak kézzel javíthatók.)")
            .arg(stale.size())
            .arg(formatNumber(rate.toDouble()));
    if (!context().dialogs.confirm(this, question))
        return false;
    std::sort(stale.begin(), stale.end());
    const int current = work.currentRow();
    for (int row : std::as_const(stale)) {
        work.moveTo(row);
        currencyrules::Conversion conversion = m_conversions.value(row);
        conversion.rate = rate.toDouble();
        conversion.price = currencyrules::convertedPrice(conversion.salePrice, rate, work.number(QStringLiteral("EGYSEGAR")));
        work.edit();
        work.setValue(price, conversion.price);
        work.post();
        m_conversions.insert(row, conversion);
    }
    work.moveTo(current);
    return true;
}

void Tszamlaimp1_deviza::showItemListPickerButtons(bool shown)
{
    ListWindow *items = context().fforaktar;
    if (!items)
        return;
    if (auto *button1 = items->findChild<QPushButton *>(QStringLiteral("button1")))
        button1->setText(shown ? QStringLiteral("Kiválasztás") : QStringLiteral("Bezárás"));
    if (auto *button3 = items->findChild<QPushButton *>(QStringLiteral("button3")))
        button3->setVisible(shown);
}

void Tszamlaimp1_deviza::beforeItemList(bool byClick)
{
    if (byClick)
        showItemListPickerButtons(true);
}

void Tszamlaimp1_deviza::afterItemList(bool byClick)
{
    if (byClick)
        showItemListPickerButtons(false);
}

void Tszamlaimp1_deviza::gridClicked(int column)
{
    if (column == ColTeaor)
        pickTeaor();
    else
        InvoiceEditor::gridClicked(column);
}

std::unique_ptr<QDialog> makeForeignCurrencyInvoiceEditor(AppContext &context, InvoiceSession &session,
                                                          QWidget *parent)
{
    return std::make_unique<Tszamlaimp1_deviza>(context, session, parent);
}
