/*
 * Fetches the central bank's exchange rates over SOAP and keeps each fetched rate in a local
 * table. RateClient::ratesBetween builds the call with ratesRequest, posts it, blocks until the
 * reply ends, and hands the body to parseRatesAnswer, which yields a map from publication day to
 * the forint value of one unit. ExchangeRates::rateOn looks in the table through kept() first.
 * Only on a miss does it ask the client for the fourteen days up to the wanted day, take the
 * latest publication on or before it, and store the final days of that range with keep().
 * loadSettings and saveSettings keep the address and the automatic flag in a one-row table,
 * creating the tables on demand.
 */
#include "invoicing/rates/CentralBankRates.h"

#include "data/Database.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <optional>

namespace centralbank {

namespace {

const QString kNamespace = QStringLiteral("http://www.mnb.hu/webservices/");
// rateOn asks for day minus 14 through the day itself, so the window spans 15 calendar days, both
// ends included.
constexpr int kDaysLookedBack = 14; // longer than any run of days without publication

QString dayText(const QDate &day)
{
    // The same ISO text is sent to the service and used as the day key in mnb_arfolyam, so kept()
    // finds exactly the rows that keep() wrote.
    return day.toString(Qt::ISODate);
}

QString shownDay(const QDate &day)
{
    // The dotted form is used only in messages shown to the user.
    return day.toString(QStringLiteral("yyyy.MM.dd."));
}

// The text of the first element of that name, unescaped; none when there is no such element.
std::optional<QString> elementText(const QByteArray &xml, const QString &name)
{
    // Only the local name is compared, so the element is found whatever namespace prefix the
    // answer gives it; IncludeChildElements joins the text of any nested elements.
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return std::nullopt;
}

void createTables(Database &db)
{
    // IF NOT EXISTS makes repeated calls harmless, so every entry point can create the tables
    // itself. In mnb_arfolyam, nap is the day asked about and kozzeteve the day whose publication
    // supplied the rate; the two differ on days without a publication.
    db.execScript(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS mnb_arfolyam ("
        " devizakod TEXT NOT NULL, nap TEXT NOT NULL, kozzeteve TEXT NOT NULL, arfolyam REAL NOT NULL,"
        " PRIMARY KEY (devizakod, nap));"
        "CREATE TABLE IF NOT EXISTS arfolyam_beallitas ("
        " cim TEXT, automatikus INTEGER NOT NULL DEFAULT 0, id INTEGER PRIMARY KEY);"));
}

RateError unreachable(const QUrl &address)
{
    // Only the host of the address is named in the message.
    return RateError(QStringLiteral("A központi bank árfolyam-szolgáltatása (%1) nem érhető el. Ellenőrizze az "
                                    "internetkapcsolatot, vagy írja be az árfolyamot kézzel.")
                         .arg(address.host()));
}

RateError serverError(const QString &detail)
{
    return RateError(QStringLiteral("A központi bank árfolyam-szolgáltatása hibát jelzett (%1). Próbálja újra "
                                    "később, vagy írja be az árfolyamot kézzel.")
                         .arg(detail));
}

} // namespace

QByteArray ratesRequest(const QString &currency, const QDate &from, const QDate &to)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("soap"));
    // writeEndDocument closes the three elements still open (GetExchangeRates, Body, Envelope), so
    // none of them is ended explicitly.
    xml.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
    xml.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(kNamespace, QStringLiteral("GetExchangeRates"));
    xml.writeTextElement(kNamespace, QStringLiteral("startDate"), dayText(from));
    xml.writeTextElement(kNamespace, QStringLiteral("endDate"), dayText(to));
    xml.writeTextElement(kNamespace, QStringLiteral("currencyNames"), currency);
    xml.writeEndDocument();
    return body;
}

QMap<QDate, double> parseRatesAnswer(const QByteArray &answer, const QString &currency)
{
    // The fault is checked first, so an answer carrying a fault reports the server's own text
    // rather than a missing result.
    if (const std::optional<QString> fault = elementText(answer, QStringLiteral("faultstring")))
        throw serverError(fault->trimmed());
    const std::optional<QString> result = elementText(answer, QStringLiteral("GetExchangeRatesResult"));
    if (!result)
        throw serverError(QStringLiteral("a válasz nem árfolyamlista"));

    QMap<QDate, double> rates;
    // The result element's unescaped text is itself an XML list of days and rates, so it is parsed
    // a second time with its own reader.
    QXmlStreamReader reader(*result);
    QDate day;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("Day")) {
            day = QDate::fromString(reader.attributes().value(QLatin1String("date")).toString(), Qt::ISODate);
        } else if (reader.name() == QLatin1String("Rate")
                   && reader.attributes().value(QLatin1String("curr")) == currency && day.isValid()) {
            const double unit = reader.attributes().value(QLatin1String("unit")).toDouble();
            bool ok = false;
            // A decimal comma becomes a point, and the value is divided by the unit. For example,
            // unit 100 and text "250,5" give 2.505 per unit. A unit that is missing or not
            // positive counts as 1. A value that cannot be read, or is not positive, leaves its
            // day out, and a second rate for the same day replaces the first.
            const double value = reader.readElementText().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok && value > 0)
                rates.insert(day, value / (unit > 0 ? unit : 1));
        }
    }
    // A broken list throws even after some rates were read, so a partial map is never returned.
    if (reader.hasError())
        throw serverError(QStringLiteral("hibás árfolyamlista"));
    return rates;
}

RateClient::RateClient(QUrl address, int timeoutMs) : m_address(std::move(address)), m_timeoutMs(timeoutMs) {}

QMap<QDate, double> RateClient::ratesBetween(const QString &currency, const QDate &from, const QDate &to)
{
    const QString scheme = m_address.scheme();
    // The address is checked before any request, so m_requests counts only calls that actually
    // post.
    if (!m_address.isValid() || m_address.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw RateError(QStringLiteral("A központi bank árfolyam-szolgáltatásának címe („%1”) hibás. Javítsa a "
                                       "címet az árfolyam-lekérés beállításaiban.")
                            .arg(m_address.toString()));
    ++m_requests;
    QNetworkAccessManager network;
    QNetworkRequest request(m_address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "\"http://www.mnb.hu/webservices/MNBArfolyamServiceSoap/GetExchangeRates\"");
    request.setTransferTimeout(m_timeoutMs);
    // reply is declared after network, so it is destroyed first, before the manager that created
    // it.
    std::unique_ptr<QNetworkReply> reply(network.post(request, ratesRequest(currency, from, to)));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The finished check avoids waiting on a signal that has already fired. ExcludeUserInputEvents
    // keeps the user from acting in the windows while the call blocks, though other events still
    // run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Status 0 means no HTTP answer arrived, for example after the transfer timeout or a
    // connection failure.
    if (status == 0)
        throw unreachable(m_address);
    if (status != 200) {
        // A SOAP fault comes with status 500 and names its cause.
        if (elementText(body, QStringLiteral("faultstring")))
            return parseRatesAnswer(body, currency);
        throw serverError(QStringLiteral("HTTP %1").arg(status));
    }
    return parseRatesAnswer(body, currency);
}

ExchangeRates::ExchangeRates(Database &db, RateClient &client) : m_db(db), m_client(client)
{
    createTables(m_db);
}

std::optional<ValidRate> ExchangeRates::kept(const QString &currency, const QDate &day) const
{
    Statement stmt = m_db.prepare(QStringLiteral("SELECT arfolyam, kozzeteve FROM mnb_arfolyam WHERE devizakod = ? AND nap = ?"));
    stmt.bindAll({currency, dayText(day)});
    if (!stmt.step())
        return std::nullopt;
    return ValidRate{stmt.columnDouble(0), QDate::fromString(stmt.columnText(1), Qt::ISODate)};
}

void ExchangeRates::keep(const QString &currency, const QMap<QDate, double> &published, const QDate &from,
                         const QDate &to, const QDate &today)
{
    // A day's rate is final once the day is past or its own rate was published.
    Transaction transaction(m_db);
    // For each day of the range, the rate valid on it is the latest publication on or before it in
    // the answer. Days at the start of the range that come before the first publication are
    // skipped.
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        auto valid = published.upperBound(day);
        if (valid == published.constBegin())
            continue; // nothing published on or before this day within the answer
        --valid;
        // A day from today onward is stored only if its own rate was published, since a later
        // publication could still change it. For example, if today is the wanted day and the
        // answer ends on the last working day before it, the earlier days are kept, but the wanted
        // day is not, so the next call asks again.
        if (day >= today && valid.key() != day)
            continue;
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO mnb_arfolyam (devizakod, nap, kozzeteve, arfolyam) "
                                 "VALUES (?, ?, ?, ?)"),
                  {currency, dayText(day), dayText(valid.key()), valid.value()});
    }
    // The transaction stores all of the range's rows or none. INSERT OR REPLACE overwrites rows
    // that are already kept.
    transaction.commit();
}

ValidRate ExchangeRates::rateOn(const QString &currency, const QDate &day, const QDate &today)
{
    // The code must be exactly three capital letters; "eur" or "EURO" is refused before any
    // lookup.
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    if (!code.match(currency).hasMatch())
        throw RateError(QStringLiteral("A(z) „%1” nem devizakód: a központi bank árfolyamát három nagybetűs "
                                       "kódú devizára lehet lekérni (például EUR).")
                            .arg(currency));
    if (!day.isValid())
        throw RateError(QStringLiteral("A teljesítés dátuma hiányzik: az árfolyam a teljesítés napjára érvényes. "
                                       "Adja meg előbb a teljesítés dátumát."));
    // A kept rate is returned without any network call.
    if (const std::optional<ValidRate> rate = kept(currency, day))
        return *rate;

    const QDate from = day.addDays(-kDaysLookedBack);
    const QMap<QDate, double> published = m_client.ratesBetween(currency, from, day);
    // upperBound then one step back finds the latest publication on or before the day. An empty
    // answer, or one whose days are all after the day, gives begin and throws.
    auto valid = published.upperBound(day);
    if (valid == published.constBegin())
        throw RateError(QStringLiteral("A központi bank nem tett közzé árfolyamot a(z) „%1” devizára a(z) %2 előtti "
                                       "két hétben. Ellenőrizze a devizakódot, vagy írja be az árfolyamot kézzel.")
                            .arg(currency, shownDay(day)));
    --valid;
    // Rows are kept only once a rate was found, so a failed lookup is asked again next time.
    keep(currency, published, from, day, today);
    // The publication day returned is the one whose rate applied, not the day asked for.
    return ValidRate{valid.value(), valid.key()};
}

RateSettings loadSettings(Database &db)
{
    createTables(db);
    RateSettings settings;
    // Only the lowest-id row is read. With no row, or a blank address, the defaults stay:
    // kDefaultAddress and automatic off.
    Statement stmt = db.prepare(QStringLiteral("SELECT cim, automatikus FROM arfolyam_beallitas ORDER BY id LIMIT 1"));
    if (stmt.step()) {
        if (!stmt.isNull(0) && !stmt.columnText(0).trimmed().isEmpty())
            settings.address = stmt.columnText(0).trimmed();
        settings.automatic = stmt.columnInt64(1) != 0;
    }
    return settings;
}

void saveSettings(Database &db, const RateSettings &settings)
{
    createTables(db);
    Transaction transaction(db);
    // Deleting every row before the insert keeps the table at one row. Inside the transaction, a
    // failed insert leaves the previous row in place.
    db.exec(QStringLiteral("DELETE FROM arfolyam_beallitas"));
    db.exec(QStringLiteral("INSERT INTO arfolyam_beallitas (cim, automatikus) VALUES (?, ?)"),
            {settings.address.trimmed(), settings.automatic ? 1 : 0});
    transaction.commit();
}

} // namespace centralbank
