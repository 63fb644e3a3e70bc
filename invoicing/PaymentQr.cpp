/*
 * Builds the text of the transfer QR code from an invoice's transfer data. `content` checks the
 * BIC, account, name, amount and deadline in that order and stops at the first failure, returning
 * an empty text and the problem. Once all checks pass, it assembles the 17 fields, closing each
 * with a line feed. The account number is turned into a checked Hungarian IBAN by
 * `ibanFromBankText`, and the validity stamp is built from the deadline in Budapest time.
 */
#include "invoicing/PaymentQr.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace paymentqr {
namespace {

// A longer text, counted in UTF-8 bytes, is refused; the name and remittance are cut to their own
// limits first.
constexpr int kMaxLength = 345;
constexpr int kMaxName = 70;
constexpr int kMaxRemittance = 70;

// ISO 13616 check digits: the account with "HU00" moved to its end, letters as numbers
// (H = 17, U = 30), modulo 97, subtracted from 98.
QString ibanCheckDigits(const QString &account24)
{
    // The account, then "HU00" as its letter values, forms the number whose remainder modulo 97 is
    // taken one digit at a time, so it never overflows an int.
    const QString digits = account24 + QStringLiteral("173000");
    int remainder = 0;
    for (QChar c : digits)
        remainder = (remainder * 10 + c.digitValue()) % 97;
    return QStringLiteral("%1").arg(98 - remainder, 2, 10, QLatin1Char('0'));
}

QString digitsOnly(QString text)
{
    // Blanks and hyphens both go, so "1177 3016-1111" keeps only its digits.
    text.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    return text;
}

// Budapest's offset from UTC at a moment, in whole hours with its sign ("+1", "+2").
QString budapestOffset(const QDateTime &moment)
{
    // Integer division truncates, so only whole-hour offsets come out exact.
    const int hours = QTimeZone(QByteArrayLiteral("Europe/Budapest")).offsetFromUtc(moment) / 3600;
    return (hours < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(hours));
}

QString validUntil(const QDate &deadline, int days)
{
    // The last second of the deadline day plus `days`, in Budapest time; the offset is taken at
    // that moment, so it is "+1" or "+2" depending on daylight saving then.
    const QDateTime last(deadline.addDays(days), QTime(23, 59, 59), QTimeZone(QByteArrayLiteral("Europe/Budapest")));
    return last.toString(QStringLiteral("yyyyMMddHHmmss")) + budapestOffset(last);
}

Content refused(const QString &problem)
{
    return Content{QString(), problem};
}

} // namespace

QString ibanFromBankText(const QString &bankText)
{
    static const QRegularExpression iban(QStringLiteral("\\bHU\\s?(\\d{2})((?:\\s?\\d){24})\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A written IBAN must carry the right check digits: a mismatch returns empty and does not fall
    // back to the bare account form.
    if (const QRegularExpressionMatch m = iban.match(bankText); m.hasMatch()) {
        const QString account = digitsOnly(m.captured(2));
        return ibanCheckDigits(account) == m.captured(1) ? QStringLiteral("HU") + m.captured(1) + account : QString();
    }
    static const QRegularExpression account(
        QStringLiteral("(?<![\\d-])(\\d{8})-?(\\d{8})(?:-?(\\d{8}))?(?![\\d-])"));
    const QRegularExpressionMatch m = account.match(bankText);
    if (!m.hasMatch())
        return {};
    // A 16-digit account such as "11773016-11111111" is padded to "117730161111111100000000".
    const QString third = m.captured(3).isEmpty() ? QStringLiteral("00000000") : m.captured(3);
    const QString account24 = m.captured(1) + m.captured(2) + third;
    return QStringLiteral("HU") + ibanCheckDigits(account24) + account24;
}

bool isBic(const QString &bic)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{6}[A-Z0-9]{2}(?:[A-Z0-9]{3})?$"));
    return form.match(bic).hasMatch();
}

Content content(const Transfer &transfer)
{
    const QString bic = transfer.bic.trimmed().toUpper();
    if (!isBic(bic))
        return refused(QStringLiteral("A bank BIC-kódja (%1) nem 8 vagy 11 jelű kód.").arg(transfer.bic));
    const QString iban = ibanFromBankText(transfer.bankText);
    if (iban.isEmpty())
        return refused(QStringLiteral("A bankszámlaszám (%1) nem 16 vagy 24 jegyű számlaszám.").arg(transfer.bankText));
    const QString name = transfer.beneficiary.simplified().left(kMaxName);
    if (name.isEmpty())
        return refused(QStringLiteral("A számlakiállító neve üres."));
    // The upper bound is the largest 12-digit number, so the zero-padded amount field never grows
    // past 12 digits; 12345 forint becomes "HUF000000012345".
    if (transfer.amountHuf <= 0 || transfer.amountHuf > 999'999'999'999)
        return refused(QStringLiteral("A fizetendő összeg nem utalható QR-kóddal."));
    if (!transfer.deadline.isValid())
        return refused(QStringLiteral("A számlának nincs fizetési határideje."));

    const QStringList fields = {
        QStringLiteral("HCT"), QStringLiteral("001"), QStringLiteral("1"), bic, name, iban,
        QStringLiteral("HUF%1").arg(transfer.amountHuf, 12, 10, QLatin1Char('0')),
        validUntil(transfer.deadline, transfer.validDays), QString(),
        transfer.invoiceNumber.simplified().left(kMaxRemittance),
        QString(), QString(), QString(), QString(), QString(), QString(), QString()};
    const QString text = fields.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // The limit is checked in UTF-8 bytes, not characters: each accented letter, such as "á",
    // counts twice.
    if (text.toUtf8().size() > kMaxLength)
        return refused(QStringLiteral("A QR-kód szövege hosszabb a megengedett %1 jelnél.").arg(kMaxLength));
    return Content{text, QString()};
}

} // namespace paymentqr
