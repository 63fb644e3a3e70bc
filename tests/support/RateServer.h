#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// The central bank's rate service played on 127.0.0.1: answers GetExchangeRates over
// plain HTTP in the service's SOAP shape, with the rates published here. Runs in the
// test's thread; the client's local event loop lets it answer.
class RateServer : public QObject {
    Q_OBJECT
public:
    RateServer();
    ~RateServer() override;

    QUrl address() const;
    // A rate published on a day: `value` as the service writes it ("382,5"), for `unit` units.
    void publish(const QDate &day, const QString &currency, int unit, const QString &value);
    // Stops listening: the address then refuses connections.
    void stop();

    bool failing = false;   // answers HTTP 500 with a SOAP fault
    int requests = 0;
    QStringList soapActions;
    QByteArray lastBody;

private:
    struct Published {
        int unit;
        QString value;
    };
    void read(QTcpSocket *socket);
    QByteArray answer(const QByteArray &body) const;

    QTcpServer *m_server;
    QMap<QDate, QMap<QString, Published>> m_published;
    QHash<QTcpSocket *, QByteArray> m_pending;
};
