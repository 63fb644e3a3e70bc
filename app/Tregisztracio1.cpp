/*
 * Runs the settings dialog over the row of the `system` table. The constructor opens the table and
 * puts it into edit state. buildForm then binds most fields to that row through DbEdit, DbCheckBox
 * and DbMemo controls. Three plain check boxes hold flags: showEvent copies the values into them,
 * and rendben writes them back before posting. Any close other than "Rendben" leaves the
 * destructor to cancel the edit. An event filter makes Enter in a one-line field move the focus
 * on, and makes a double-click on the logo picture reload logo.jpg from the working directory.
 */
#include "app/Tregisztracio1.h"
#include "platform/ComponentName.h"

#include "platform/AppContext.h"
#include "platform/DbControls.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Table1 is built over the context's database before the body runs. open and edit come before
// buildForm, so every data-bound control is made over a table that is already open and in edit
// state.
Tregisztracio1::Tregisztracio1(AppContext &context, QWidget *parent)
    : QDialog(parent), Table1(context.db, QStringLiteral("system")), m_context(context)
{
    setWindowTitle(QStringLiteral("Program müködésének beállítása"));
    Table1.setObjectName(QStringLiteral("Table1"));
    Table1.open();
    Table1.edit();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildForm());
    resize(560, 620);
    nameWindow(this, QStringLiteral("regisztracio1"));
}

Tregisztracio1::~Tregisztracio1()
{
    Table1.cancel(); // a row not confirmed with "Rendben" is discarded
}

// Lays the form out on a four-column grid: a label and a control in columns 0-1, and a second pair
// in columns 2-3. `row` is one counter that both lambdas capture by reference. The helpers place
// widgets at the current row and never advance it, so each line ends with an explicit ++row or
// row++. Two `line` calls before one ++row put two pairs side by side.
QWidget *Tregisztracio1::buildForm()
{
    auto *form = new QWidget(this);
    auto *grid = new QGridLayout(form);
    grid->setVerticalSpacing(2);
    int row = 0;
    // A DbEdit bound to the named column of Table1, owned by the form.
    const auto edit = [&](const char *field) { return new DbEdit(&Table1, QLatin1String(field), form); };
    // Puts the label in `column` and the control in column + 1, spanning `span` columns. For
    // example, line(text, control, 0, 3) gives the label column 0 and lets the control fill
    // columns 1-3, the full width.
    const auto line = [&](const QString &text, QWidget *control, int column = 0, int span = 1) {
        grid->addWidget(labelFor(text, control, form), row, column);
        grid->addWidget(control, row, column + 1, 1, span);
    };

    // 1-2: year, owner name in two lines
    auto *aktev = edit("AKTEV");
    aktev->setMaximumWidth(60);
    line(QStringLiteral("Aktuális év:"), aktev);
    ++row;
    line(QStringLiteral("Számlakiállító neve:"), edit("TULAJDONOS"), 0, 3);
    ++row;
    line(QStringLiteral("Név folytatása ( 2 sor ):"), edit("TULAJDON1"), 0, 3);
    ++row;
    // 3: tax numbers
    line(QStringLiteral("Adószám ( tagolva )"), edit("ADOSZAM"));
    line(QStringLiteral("EU adószám: (HU..)"), edit("euadoszam"), 2);
    ++row;
    // 4: postal code and settlement
    {
        // The postal code and the town share one visible label, which belongs to the box. Each
        // edit therefore gets an accessible name of its own. The town edit takes all the spare
        // width, because its stretch is 1.
        auto *box = new QWidget(form);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto *irszam = edit("IRSZAM");
        irszam->setMaximumWidth(60);
        irszam->setAccessibleName(QStringLiteral("Település irányítószáma"));
        auto *varos = edit("VAROS");
        varos->setAccessibleName(QStringLiteral("Település neve"));
        h->addWidget(irszam);
        h->addWidget(varos, 1);
        line(QStringLiteral("Település irányítószáma és neve:"), box, 0, 3);
        ++row;
    }
    // 5: structured address
    {
        auto *panel = new QGroupBox(form);
        panel->setObjectName(QStringLiteral("Panel1"));
        auto *g = new QGridLayout(panel);
        g->setContentsMargins(6, 4, 6, 4);
        g->setVerticalSpacing(2);
        // Pairs of label text and column name, four to a row. Entry i goes to row i / 4, with its
        // label at column (i % 4) * 2 and its control just right of it. For example, i = 5
        // ("Lépcsőház") lands in row 1, with the label in column 2 and the control in column 3.
        const QList<QPair<const char *, const char *>> parts = {
            {"Kerület", "r_kerulet"}, {"Cím megnevezése", "r_cimnev"}, {"Jellege", "r_jelleg"}, {"Házszám", "r_hazszam"},
            {"Épület", "r_epulet"},   {"Lépcsőház", "r_lepcsohaz"},   {"Emelet", "r_szint"},   {"Ajtó", "r_ajto"}};
        for (int i = 0; i < parts.size(); ++i) {
            auto *control = edit(parts.at(i).second);
            // The label texts are UTF-8 byte strings with accented letters, so they go through
            // fromUtf8 rather than Latin-1.
            g->addWidget(labelFor(QString::fromUtf8(parts.at(i).first), control, panel), i / 4, (i % 4) * 2);
            g->addWidget(control, i / 4, (i % 4) * 2 + 1);
        }
        // The label columns 0, 2, 4 and 6 do not stretch. Control column 3 holds "Cím megnevezése"
        // and "Lépcsőház", and it gets twice the spare width of control columns 1, 5 and 7.
        for (int column : {1, 5, 7})
            g->setColumnStretch(column, 1);
        g->setColumnStretch(3, 2);
        grid->addWidget(panel, row++, 0, 1, 4);
    }
    // 6: address, mail, web
    line(QStringLiteral("Címe ( egy sorban ):"), edit("CIM"), 0, 3);
    ++row;
    line(QStringLiteral("Mail:"), edit("email"));
    line(QStringLiteral("WEB:"), edit("web"), 2);
    ++row;
    // 7: banks and phones
    line(QStringLiteral("Belföldi bank:"), edit("BANK"));
    line(QStringLiteral("Telefon:"), edit("telefon"), 2);
    ++row;
    line(QStringLiteral("Külföldi bank:"), edit("eubank"));
    line(QStringLiteral("Telefax:"), edit("fax"), 2);
    ++row;
    line(QStringLiteral("IBAN kód:"), edit("iban_code"));
    line(QStringLiteral("SWIFT kód"), edit("swiftkod"), 2);
    ++row;
    // 8-9: logo with its hint and the logo flag; registration number, copies, site code
    {
        // The size is fixed and the contents are scaled, so an image of any size is squeezed into
        // the 92×86 frame. The event filter is what routes a double-click here to loadLogo.
        szamlalogo = new QLabel(form);
        szamlalogo->setObjectName(QStringLiteral("szamlalogo"));
        szamlalogo->setFixedSize(92, 86);
        szamlalogo->setFrameShape(QFrame::Box);
        szamlalogo->setScaledContents(true);
        szamlalogo->setToolTip(
            QStringLiteral("Kattintson a képre, ha változtatott a logón és látni kivánja a változásokat."));
        szamlalogo->installEventFilter(this);
        auto *logoBox = new QWidget(form);
        auto *h = new QHBoxLayout(logoBox);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(szamlalogo);
        auto *side = new QVBoxLayout;
        auto *hint = new QLabel(QStringLiteral("( logo.jpg Beltőltése dupla kattinzás a képre )"), logoBox);
        hint->setWordWrap(true);
        kelllogo = new QCheckBox(QStringLiteral("Kell logó a számlán."), logoBox);
        kelllogo->setObjectName(QStringLiteral("kelllogo"));
        side->addWidget(hint);
        side->addWidget(kelllogo);
        h->addLayout(side, 1);
        // The logo box covers three rows in columns 0-1. The three lines that follow fill columns
        // 2-3 beside it and each advances `row`, so the counter has passed the logo once the block
        // ends.
        grid->addWidget(logoBox, row, 0, 3, 2);
        line(QStringLiteral("Nyilvántartási szám"), edit("nyilv_szam"), 2);
        ++row;
        auto *copies = edit("PELDANYSZ");
        copies->setMaximumWidth(60);
        line(QStringLiteral("Számla példányszáma:"), copies, 2);
        ++row;
        line(QStringLiteral("Esetleges telephelykód:"), edit("telephelykod"), 2);
        ++row;
    }
    // 10: bound flags of printing, signature name
    grid->addWidget(new DbCheckBox(QStringLiteral("A számlán fel kell tüntetni az eredeti/másolat példányokat"),
                                   &Table1, QStringLiteral("logika3"), form),
                    row++, 0, 1, 4);
    // These check boxes are bound to flag columns of the row, so their state is saved or discarded
    // together with the rest of the row.
    grid->addWidget(new DbCheckBox(QStringLiteral("Grafikus számlaformátumot kivánja használni. "), &Table1,
                                   QStringLiteral("logika1"), form),
                    row++, 0, 1, 4);
    auto *paper = new DbCheckBox(
        QStringLiteral("A számlázás nem leporellóra történik, ( egylapos formában - levélpapírra )."), &Table1,
        QStringLiteral("LEPORELLO"), form);
    paper->setToolTip(QStringLiteral("Itt kell meghatározni a számla papirtipusát. \n"
                                     "Leporelló esetén másképp kell kezelni a \n"
                                     "számozási rendszert mint az egylapos számla esetén."));
    grid->addWidget(paper, row++, 0, 1, 4);
    line(QStringLiteral("Számlakiállitó neve:"), edit("ALAIRAS"), 0, 3);
    ++row;
    // 11: kind of owner, company registration number
    grid->addWidget(new DbCheckBox(QStringLiteral("A számlakiállító vállalkozó"), &Table1,
                                   QStringLiteral("vallalkozo"), form),
                    row, 0, 1, 2);
    // The vallalkozo flag takes columns 0-1, and this one shares the row in columns 2-3; row++
    // after the second call ends that row.
    grid->addWidget(new DbCheckBox(QStringLiteral("Kisadózó ( KATA-s )"), &Table1, QStringLiteral("kisadozo"), form),
                    row++, 2, 1, 2);
    // The exempt flag is only shown when the table has an alanyi_mentes column, so the form still
    // builds on a `system` table without it.
    if (Table1.fieldIndex(QStringLiteral("alanyi_mentes")) >= 0) {
        auto *exempt = new DbCheckBox(QStringLiteral("Alanyi adómentes ( minden tétel áfa nélkül, AAM )"), &Table1,
                                      QStringLiteral("alanyi_mentes"), form);
        exempt->setObjectName(QStringLiteral("alanyi_mentes"));
        grid->addWidget(exempt, row++, 0, 1, 4);
    }
    line(QStringLiteral("KFt esetén a cégjegyzékszám"), edit("cegj_szam"), 0, 3);
    ++row;
    // 12: the two printed texts
    {
        // Each memo is fixed at 46 px. The labels sit on one row and the memos on the next, each
        // pair in half the width (two columns).
        auto *late = new DbMemo(&Table1, QStringLiteral("K_SZOVEG"), form);
        auto *remark = new DbMemo(&Table1, QStringLiteral("SZ_SZOVEG"), form);
        late->setFixedHeight(46);
        remark->setFixedHeight(46);
        grid->addWidget(labelFor(QStringLiteral("Késedelmi pótlék szöveg a számlán "), late, form), row, 0, 1, 2);
        grid->addWidget(labelFor(QStringLiteral("Megjegyzés a számlán "), remark, form), row++, 2, 1, 2);
        grid->addWidget(late, row, 0, 1, 2);
        grid->addWidget(remark, row++, 2, 1, 2);
    }
    // 13: unbound flags and OK
    {
        // vonalkod and jelszo, together with kelllogo, are not bound to the table. showEvent fills
        // them, and rendben writes them into the row.
        vonalkod = new QCheckBox(QStringLiteral("Volnalkódolvasó használata"), form);
        vonalkod->setObjectName(QStringLiteral("vonalkod"));
        jelszo = new QCheckBox(QStringLiteral("Jelszós védelem használata"), form);
        jelszo->setObjectName(QStringLiteral("jelszo"));
        auto *ok = new QPushButton(QStringLiteral("Rendben"), form);
        ok->setObjectName(QStringLiteral("BitBtn1"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this,
                [this] { runCommand(m_context.dialogs, this, [this] { rendben(); }); });
        grid->addWidget(vonalkod, row, 0, 1, 2);
        grid->addWidget(jelszo, row, 2);
        grid->addWidget(ok, row++, 3, Qt::AlignRight);
    }
    // Enter in a one-line field moves on, as in every data-entry window; "Rendben" is
    // pressed deliberately.
    for (QLineEdit *field : form->findChildren<QLineEdit *>())
        field->installEventFilter(this);
    // Only the control columns 1 and 3 share the spare width. The minimum widths keep them usable
    // when the dialog is narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(3, 130);
    return form;
}

// Runs each time the dialog is shown, before the base handler. The logo and password flags come
// from the settings held in the context, not from Table1. The bar-code flag comes from the row's
// logika2 column.
void Tregisztracio1::showEvent(QShowEvent *event)
{
    kelllogo->setChecked(m_context.settings.KELLLOGO);
    jelszo->setChecked(m_context.settings.KELLJELSZO);
    vonalkod->setChecked(Table1.flag(QStringLiteral("logika2")));
    QDialog::showEvent(event);
}

// The three unbound flags are written into the row before post, so they are stored in the same
// post as the bound fields. edit() is called first so the writes are made in edit state. accept()
// is only reached when post returns.
void Tregisztracio1::rendben()
{
    Table1.edit();
    Table1.setValue(QStringLiteral("KELLJELSZO"), jelszo->isChecked());
    Table1.setValue(QStringLiteral("KELLLOGO"), kelllogo->isChecked());
    Table1.setValue(QStringLiteral("logika2"), vonalkod->isChecked());
    Table1.post(); // on failure the row stays in edit state and the window stays open
    Table1.close();
    accept();
}

// Reads logo.jpg from the context's working directory, not from the current directory. If the load
// fails, only the message is shown and the old picture stays. repaint draws the new picture before
// the modal message appears.
void Tregisztracio1::loadLogo()
{
    QPixmap logo;
    if (!logo.load(QDir(m_context.workDir).filePath(QStringLiteral("logo.jpg")))) {
        m_context.dialogs.message(this, QStringLiteral("A logó („logo.jpg”) nem tölthető be."));
        return;
    }
    szamlalogo->setPixmap(logo);
    szamlalogo->repaint();
    m_context.dialogs.message(this, QStringLiteral("A logó betöltve. "));
}

// Return and the keypad's Enter in any filtered QLineEdit are consumed and move the focus to the
// next control. A double-click on the logo is consumed and reloads it. Every other event goes on
// to QDialog's own filter.
bool Tregisztracio1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    if (watched == szamlalogo && event->type() == QEvent::MouseButtonDblClick) {
        loadLogo();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
