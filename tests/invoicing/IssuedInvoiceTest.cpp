#include "invoicing/IssuedInvoice.h"

#include "support/TempWorkDir.h"

#include <gtest/gtest.h>

namespace {

class IssuedInvoiceTest : public ::testing::Test {
protected:
    TempWorkDir work;
    Database &db = work.db();
    issued::Series domestic{QStringLiteral("mszkifej"), QStringLiteral("mktet"), QStringLiteral("BSZ"), QString()};

    void SetUp() override
    {
        db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, ADOSZAM, IRSZAM, VAROS, CIM, r_cimnev, r_jelleg, "
                               "r_hazszam) VALUES ('V1', 'Vevő Bt.', '', '6720', 'Szeged', 'Kárász utca 5.', "
                               "'Kárász', 'utca', '5')"));
    }

    // An invoice issued to V1 as the editor stores it: the buyer on one line, no parts.
    void issue(const QString &kod, const QString &longNumber, const QString &delivery, const QString &storno = {})
    {
        db.exec(QStringLiteral("INSERT INTO mszkifej (KOD, kod_hosszu, DATUM, TELJ_DAT, STORNO, AVKOD, AVNEV1, "
                               "AVADOSZAM, AVIRSZAM, AVVAROS, AVCIM) VALUES (?, ?, '2026-03-02 00:00:00', ?, ?, 'V1', "
                               "'Vevő Bt.', '', '6720', 'Szeged', 'Kárász utca 5.')"),
                {kod, longNumber, delivery, storno});
        db.exec(QStringLiteral("INSERT INTO mktet (KOD, NEV, KESZLET, MEGYSEG, EGYSEGAR, AFA) VALUES (?, 'Csavar', 2, "
                               "'db', 100, 0)"),
                {kod});
    }
};

} // namespace

// The buyer is the one the invoice was issued to. The master fills the address parts the
// header lacks only while its one-line address is still the printed one, and the country
// where the header keeps none.
TEST_F(IssuedInvoiceTest, BuyerAsIssued)
{
    // A file of an earlier version, without the country columns.
    db.exec(QStringLiteral("ALTER TABLE ugyfelek DROP COLUMN orszagkod"));
    db.exec(QStringLiteral("ALTER TABLE mszkifej DROP COLUMN r_orszagkod"));
    issue(QStringLiteral("2026-00001"), QStringLiteral("2026-00001/BSZ"), QStringLiteral("2026-03-01 00:00:00"));
    issued::Reader reader(db, domestic);
    const issued::Header header = *reader.headerByNumber(QStringLiteral("2026-00001"));
    issued::Party buyer = reader.buyer(header);
    EXPECT_EQ(buyer.name, QStringLiteral("Vevő Bt."));
    EXPECT_EQ(buyer.taxNumber, QString()) << "a private buyer stays one";
    EXPECT_EQ(buyer.address.street, QStringLiteral("Kárász")) << "the parts of the same address";
    EXPECT_EQ(buyer.countryCode, QStringLiteral("HU"));

    db.exec(QStringLiteral("UPDATE ugyfelek SET NEV1 = 'Kovács Kft.', ADOSZAM = '11111111-2-42', "
                           "CIM = 'Fő tér 1.', r_cimnev = 'Fő', r_jelleg = 'tér'"));
    buyer = reader.buyer(header);
    EXPECT_EQ(buyer.name, QStringLiteral("Vevő Bt."));
    EXPECT_EQ(buyer.taxNumber, QString());
    EXPECT_EQ(buyer.address.line, QStringLiteral("Kárász utca 5."));
    EXPECT_EQ(buyer.address.street, QString()) << "another address's parts are not taken";

    // Files that have the country columns: the header's wins over the master's.
    db.exec(QStringLiteral("ALTER TABLE ugyfelek ADD COLUMN orszagkod TEXT"));
    db.exec(QStringLiteral("ALTER TABLE mszkifej ADD COLUMN r_orszagkod TEXT"));
    db.exec(QStringLiteral("UPDATE ugyfelek SET orszagkod = 'at'"));
    issued::Reader newer(db, domestic);
    EXPECT_EQ(newer.buyer(header).countryCode, QStringLiteral("AT"));
    db.exec(QStringLiteral("UPDATE mszkifej SET r_orszagkod = 'RS'"));
    EXPECT_EQ(newer.buyer(header).countryCode, QStringLiteral("RS"));
}

// A storno carries its original's delivery date and refers to the number the original
// shows; an invoice converted without a long number gets the register's one.
TEST_F(IssuedInvoiceTest, NumbersDatesAndVatCases)
{
    db.exec(QStringLiteral("ALTER TABLE mktet DROP COLUMN afa_eset")); // a file of an earlier version
    issue(QStringLiteral("2026-00001"), QString(), QStringLiteral("2026-02-20 00:00:00"));
    issue(QStringLiteral("2026-00002"), QStringLiteral("2026-00002/BSZ/A1"), QStringLiteral("2026-03-05 00:00:00"),
          QStringLiteral("2026-00001"));
    domestic.seriesMark = QStringLiteral("A1");
    issued::Reader reader(db, domestic);
    const issued::Header original = *reader.headerByNumber(QStringLiteral("2026-00001"));
    const issued::Header storno = *reader.headerByNumber(QStringLiteral("2026-00002"));
    EXPECT_EQ(original.longNumber, QStringLiteral("2026-00001/BSZ/A1"));
    EXPECT_EQ(reader.originalNumber(storno), QStringLiteral("2026-00001/BSZ/A1"));
    EXPECT_EQ(reader.originalNumber(original), QString());
    EXPECT_EQ(reader.invoice(storno).header.deliveryDate, original.deliveryDate);
    EXPECT_EQ(reader.invoice(original).lines.at(0).vatCase, QString()) << "a file without the column";

    db.exec(QStringLiteral("ALTER TABLE mktet ADD COLUMN afa_eset TEXT"));
    db.exec(QStringLiteral("UPDATE mktet SET afa_eset = 'KBAET'"));
    issued::Reader newer(db, domestic);
    const QVector<issued::Line> lines = newer.lines(QStringLiteral("2026-00001"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).vatCase, QStringLiteral("KBAET"));
    EXPECT_DOUBLE_EQ(lines.at(0).quantity, 2);
    EXPECT_DOUBLE_EQ(lines.at(0).unitPrice, 100);

    EXPECT_THROW(issued::Reader(db, {QStringLiteral("nincs"), QStringLiteral("mktet"), QStringLiteral("X"), {}}), UserError);
}
