#include "RateServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace {

// Returns the text of the first element with this local name anywhere in the body, ignoring its
// namespace; empty if there is none or the XML breaks off before it.
QString requestValue(const QByteArray &body, const QString &name)
{
    QXmlStreamReader reader(body);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            return reader.readElementText();
    }
    return {};
}

QByteArray httpResponse(int status, const QByteArray &body)
{
    // Any status other than 200 is given the reason of a 500.
    const QByteArray reason = status == 200 ? "OK" : "Internal Server Error";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
           + "\r\nContent-Type: text/xml; charset=utf-8\r\nConnection: close\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray envelope(const std::function<void(QXmlStreamWriter &)> &content)
{
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(soap, QStringLiteral("soap"));
    xml.writeStartElement(soap, QStringLiteral("Envelope"));
    xml.writeStartElement(soap, QStringLiteral("Body"));
    content(xml);
    // Closes Body, Envelope and any element the content left open.
    xml.writeEndDocument();
    return out;
}

} // namespace

RateServer::RateServer() : m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free port; address() reads the chosen one back from
    // serverPort().
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

RateServer::~RateServer() = default;

QUrl RateServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/arfolyamok.asmx").arg(m_server->serverPort()));
}

void RateServer::publish(const QDate &day, const QString &currency, int unit, const QString &value)
{
    m_published[day].insert(currency, {unit, value});
}

void RateServer::stop()
{
    // Stops accepting new connections; connections already open are not closed by this.
    m_server->close();
}

void RateServer::read(QTcpSocket *socket)
{
    // A request can arrive over several readyRead signals, so its bytes pile up per socket until
    // it is whole.
    QByteArray &data = m_pending[socket];
    data += socket->readAll();
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Without a Content-Length header the body is taken as empty. For "Content-Length: 42",
    // mid(15) leaves " 42", which trims to 42.
    qsizetype length = 0;
    QByteArray action;
    for (const QByteArray &line : data.left(headerEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:"))
            length = trimmed.mid(15).trimmed().toLongLong();
        if (trimmed.toLower().startsWith("soapaction:"))
            action = trimmed.mid(11).trimmed();
    }
    // The +4 skips the blank line ending the headers; keep waiting until the whole body is there.
    if (data.size() < headerEnd + 4 + length)
        return;
    const QByteArray body = data.mid(headerEnd + 4, length);
    m_pending.remove(socket);
    ++requests;
    soapActions << QString::fromUtf8(action);
    lastBody = body;
    if (failing) {
        socket->write(httpResponse(500, envelope([](QXmlStreamWriter &xml) {
            xml.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Fault"));
            xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
            xml.writeTextElement(QStringLiteral("faultstring"), QStringLiteral("Belső kiszolgálóhiba"));
        })));
    } else {
        socket->write(httpResponse(200, answer(body)));
    }
    socket->disconnectFromHost();
}

QByteArray RateServer::answer(const QByteArray &body) const
{
    const QDate from = QDate::fromString(requestValue(body, QStringLiteral("startDate")), Qt::ISODate);
    const QDate to = QDate::fromString(requestValue(body, QStringLiteral("endDate")), Qt::ISODate);
    // For example "EUR,USD" gives two names; a name with no published rate for a day is skipped
    // below.
    const QStringList currencies = requestValue(body, QStringLiteral("currencyNames")).split(QLatin1Char(','));

    // The inner document, carried as escaped text like the service does.
    QString rates;
    QXmlStreamWriter inner(&rates);
    inner.writeStartElement(QStringLiteral("MNBExchangeRates"));
    for (auto day = m_published.constBegin(); day != m_published.constEnd(); ++day) {
        // Both ends of the range are inclusive.
        if (day.key() < from || day.key() > to)
            continue;
        // A Day element is opened only on its first matching currency, so days without any
        // requested rate are left out; rates follow the request's currency order.
        bool opened = false;
        for (const QString &currency : currencies) {
            if (!day.value().contains(currency))
                continue;
            if (!opened) {
                inner.writeStartElement(QStringLiteral("Day"));
                inner.writeAttribute(QStringLiteral("date"), day.key().toString(Qt::ISODate));
                opened = true;
            }
            const Published &rate = day.value().value(currency);
            inner.writeStartElement(QStringLiteral("Rate"));
            inner.writeAttribute(QStringLiteral("unit"), QString::number(rate.unit));
            inner.writeAttribute(QStringLiteral("curr"), currency);
            inner.writeCharacters(rate.value);
            inner.writeEndElement();
        }
        if (opened)
            inner.writeEndElement();
    }
    inner.writeEndElement();

    return envelope([&](QXmlStreamWriter &xml) {
        const QString ns = QStringLiteral("http://www.mnb.hu/webservices/");
        xml.writeDefaultNamespace(ns);
        xml.writeStartElement(ns, QStringLiteral("GetExchangeRatesResponse"));
        // writeTextElement escapes the inner document, so it travels as text inside the result
        // element.
        xml.writeTextElement(ns, QStringLiteral("GetExchangeRatesResult"), rates);
        xml.writeEndElement();
    });
}
