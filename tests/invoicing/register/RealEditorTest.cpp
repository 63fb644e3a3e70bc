#include "RegisterFixture.h"

#include "invoicing/editor/Tszamlaimp1.h"
#include "masters/ListWindow.h"

#include <QPushButton>

namespace {

// A list window on one table that serves the editor as a picker.
class PickerList : public ListWindow {
public:
    PickerList(AppContext &context, const QString &table, const QString &name) : ListWindow(context, table)
    {
        setObjectName(name);
        setColumns({{QStringLiteral("KOD"), QStringLiteral("Kód")}});
        Table1.open();
        for (const char *button : {"button2", "button3"}) {
            auto *b = new QPushButton(QStringLiteral("Kilépés"), this);
            b->setObjectName(QLatin1String(button));
        }
    }

protected:
    void typeAhead() override {}
};

} // namespace

// The register with the real editor: the contract between them (the header in insert or edit
// state, the work list filled, "Kész" or "Mégsem") carries an invoice end to end.
class RealEditorFixture : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        context.db.exec(QStringLiteral("INSERT INTO ugyfelek (KOD, NEV1, CIM, IRSZAM, VAROS, FIZMOD, r_cimnev, r_hazszam) "
                                       "VALUES ('00001', 'Első Vevő Bt.', 'Kossuth tér 3.', '6000', 'Kecskemét', "
                                       "'Készpénz', 'Kossuth', '3')"));
        customers = std::make_unique<PickerList>(context, QStringLiteral("ugyfelek"), QStringLiteral("fugyfelek"));
        items = std::make_unique<PickerList>(context, QStringLiteral("cikktorzs"), QStringLiteral("fforaktar"));
        teaor = std::make_unique<PickerList>(context, QStringLiteral("itjsztj"), QStringLiteral("itjsztj"));
        context.fugyfelek = customers.get();
        context.fforaktar = items.get();
        context.itjsztj = teaor.get();
    }

    std::unique_ptr<Teladasok> openRealRegister()
    {
        auto reg = std::make_unique<Teladasok>(context, makeDomesticInvoiceEditor);
        reg->openTables();
        return reg;
    }

    // In the editor: type the lines into the work list, then press a button of the editor.
    void pressInEditor(Teladasok &reg, const QVector<TypedLine> &lines, const QString &button)
    {
        dialogs.modalActions.push_back([&reg, lines, button](QDialog *editor) {
            DbfTable &work = reg.tmktetwork;
            work.first();
            for (const TypedLine &line : lines) {
                work.edit();
                work.setValue(QStringLiteral("CIKKSZAM"), line.item);
                work.setValue(QStringLiteral("NEV"), line.name);
                work.setValue(QStringLiteral("KESZLET"), line.quantity);
                work.setValue(QStringLiteral("EGYSEGAR"), line.price);
                work.setValue(QStringLiteral("AFA"), line.rate);
                work.post();
                work.next();
            }
            auto *b = editor->findChild<QPushButton *>(button);
            EXPECT_NE(b, nullptr);
            if (b)
                b->click();
            return editor->result();
        });
    }

    std::unique_ptr<PickerList> customers, items, teaor;
};

TEST_F(RealEditorFixture, NewInvoiceAndItsStornoThroughTheEditor)
{
    auto reg = openRealRegister();
    pressInEditor(*reg, {{QStringLiteral("00001"), QStringLiteral("Szék"), 2, 1000, 27},
                         {QStringLiteral("00002"), QStringLiteral("Könyv"), 1, 500, 5}},
                  QStringLiteral("BitBtn1"));
    reg->BitBtn1->click();
    ASSERT_EQ(dialogs.modalWindows, QStringList{QStringLiteral("szamlaimp1")});
    const QString kod = QStringLiteral("2016-00001");
    const QVector<StoredLine> lines = storedLines(kod);
    ASSERT_EQ(lines.size(), 2); // the 78 padding rows are gone
    EXPECT_EQ(lines[0].name, QStringLiteral("Szék"));
    EXPECT_DOUBLE_EQ(header(kod, QStringLiteral("SZAMLFT")).toDouble(), 2500);
    EXPECT_DOUBLE_EQ(header(kod, QStringLiteral("AFA_ERTEK")).toDouble(), 565);
    EXPECT_DOUBLE_EQ(header(kod, QStringLiteral("afa27")).toDouble(), 540);
    EXPECT_EQ(header(kod, QStringLiteral("CTELJESITVE")).toString(), QStringLiteral("F"));

    // Storno through the editor: the totals pass gives the rows the new number.
    pressInEditor(*reg, {}, QStringLiteral("BitBtn1"));
    reg->BitBtn3->click();
    const QVector<StoredLine> storno = storedLines(QStringLiteral("2016-00002"));
    ASSERT_EQ(storno.size(), 2);
    EXPECT_DOUBLE_EQ(storno[0].quantity, -2);
    EXPECT_DOUBLE_EQ(header(QStringLiteral("2016-00002"), QStringLiteral("SZAMLFT")).toDouble(), -2500);
    EXPECT_EQ(storedLines(kod).size(), 2);

    // "Mégsem" stores nothing, once the user agreed to lose the typed line.
    pressInEditor(*reg, {{QStringLiteral("00003"), QStringLiteral("Lámpa"), 1, 100, 27}}, QStringLiteral("BitBtn2"));
    dialogs.confirmAnswers = {true};
    reg->BitBtn1->click();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Elveti a számla módosításait?")});
    EXPECT_EQ(count(QStringLiteral("mszkifej")), 2);
    EXPECT_EQ(count(QStringLiteral("mktet")), 4);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
}
