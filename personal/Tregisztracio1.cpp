/*
 * A settings dialog that binds most of its controls to the one row of system, which the
 * constructor opens and puts into edit. Three check boxes are not bound: showEvent fills them, and
 * rendben writes them into the row just before posting. The payment-QR and e-mail fields come from
 * InvoiceExtras and are saved separately, after the row. rendben is the only path that keeps
 * changes. It checks the tax numbers and the BIC, posts the row, saves the extras, closes the
 * table and accepts.
 */
#include "personal/Tregisztracio1.h"
#include "platform/ComponentName.h"

#include "platform/AppContext.h"
#include "platform/DbControls.h"
#include "masters/customers/TaxNumberHint.h"
#include "data/InvoiceExtras.h"
#include "invoicing/PaymentQr.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QVBoxLayout>

Tregisztracio1::Tregisztracio1(AppContext &context, QWidget *parent)
    : QDialog(parent), Table1(context.db, QStringLiteral("system")), m_context(context)
{
    setWindowTitle(QStringLiteral("Program müködésének beállítása"));
    Table1.setObjectName(QStringLiteral("Table1"));
    Table1.open();
    // Edit state is entered before buildForm creates any bound control. It is not left until
    // rendben posts or the destructor cancels.
    Table1.edit();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildForm());
    resize(560, 780);
    nameWindow(this, QStringLiteral("regisztracio1"));
}

Tregisztracio1::~Tregisztracio1()
{
    Table1.cancel(); // a row not confirmed with "Rendben" is discarded
}

QWidget *Tregisztracio1::buildForm()
{
    auto *form = new QWidget(this);
    auto *grid = new QGridLayout(form);
    grid->setVerticalSpacing(2);
    int row = 0;
    // edit makes a control bound to one column of Table1. line puts a label at column and its
    // control at column + 1, spanning span columns, so a grid row holds either one wide pair (span
    // 3) or two pairs at columns 0 and 2. Both lambdas capture row by reference, so the ++row
    // between calls decides where the next pair lands.
    const auto edit = [&](const char *field) { return new DbEdit(&Table1, QLatin1String(field), form); };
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
    {
        auto *adoszam = edit("ADOSZAM");
        auto *euadoszam = edit("euadoszam");
        line(QStringLiteral("Adószám ( tagolva )"), adoszam);
        line(QStringLiteral("EU adószám: (HU..)"), euadoszam, 2);
        ++row;
        // The hints go on the row beneath their fields, in control columns 1 and 3. The postfix
        // row++ in the second call moves past them.
        adoszamHint = new TaxNumberHint(adoszam, &taxnumber::checkHungarian, form);
        euadoszamHint = new TaxNumberHint(euadoszam, &taxnumber::checkEu, form);
        grid->addWidget(adoszamHint, row, 1);
        grid->addWidget(euadoszamHint, row++, 3);
    }
    // 4: postal code and settlement
    {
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
        const QList<QPair<const char *, const char *>> parts = {
            {"Kerület", "r_kerulet"}, {"Cím megnevezése", "r_cimnev"}, {"Jellege", "r_jelleg"}, {"Házszám", "r_hazszam"},
            {"Épület", "r_epulet"},   {"Lépcsőház", "r_lepcsohaz"},   {"Emelet", "r_szint"},   {"Ajtó", "r_ajto"}};
        for (int i = 0; i < parts.size(); ++i) {
            auto *control = edit(parts.at(i).second);
            // The eight parts fill two rows of four label-and-control pairs. Part i goes to row i
            // / 4 with its label in column (i % 4) * 2. For example, part 5, Lépcsőház, lands in
            // row 1 with its label in column 2 and its edit in column 3.
            g->addWidget(labelFor(QString::fromUtf8(parts.at(i).first), control, panel), i / 4, (i % 4) * 2);
            g->addWidget(control, i / 4, (i % 4) * 2 + 1);
        }
        // Columns 1, 3, 5 and 7 hold the edits. Column 3, holding Cím megnevezése and Lépcsőház,
        // gets twice the stretch of the others.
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
        szamlalogo = new QLabel(form);
        szamlalogo->setObjectName(QStringLiteral("szamlalogo"));
        szamlalogo->setFixedSize(92, 86);
        szamlalogo->setFrameShape(QFrame::Box);
        szamlalogo->setScaledContents(true);
        szamlalogo->setToolTip(
            QStringLiteral("Kattintson a képre, ha változtatott a logón és látni kivánja a változásokat."));
        // The dialog filters the picture's events so that a double click can load the logo.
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
        // The logo block spans three grid rows in columns 0 and 1, while the three lines that
        // follow fill columns 2 and 3 of those same rows.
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
    grid->addWidget(new DbCheckBox(QStringLiteral("Kisadózó ( KATA-s )"), &Table1, QStringLiteral("kisadozo"), form),
                    row++, 2, 1, 2);
    // This box is built only when the table has an alanyi_mentes column. A table without that
    // column gets the same form, minus this box.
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
        auto *late = new DbMemo(&Table1, QStringLiteral("K_SZOVEG"), form);
        auto *remark = new DbMemo(&Table1, QStringLiteral("SZ_SZOVEG"), form);
        late->setFixedHeight(46);
        remark->setFixedHeight(46);
        // Both labels go on one row and both memos on the next. Only the second label's call
        // advances row.
        grid->addWidget(labelFor(QStringLiteral("Késedelmi pótlék szöveg a számlán "), late, form), row, 0, 1, 2);
        grid->addWidget(labelFor(QStringLiteral("Megjegyzés a számlán "), remark, form), row++, 2, 1, 2);
        grid->addWidget(late, row, 0, 1, 2);
        grid->addWidget(remark, row++, 2, 1, 2);
    }
    // The payment box is built here, before the Enter-handling loop below, so its line edits are
    // covered too.
    grid->addWidget(buildPaymentAndMail(form), row++, 0, 1, 4);
    // 13: unbound flags and OK
    {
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
    // Columns 1 and 3 hold the controls and share the spare width, while columns 0 and 2 hold the
    // labels.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(1, 200);
    grid->setColumnMinimumWidth(3, 130);
    return form;
}

QWidget *Tregisztracio1::buildPaymentAndMail(QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Fizetési QR-kód és számla küldése e-mailben"), parent);
    box->setObjectName(QStringLiteral("GroupQrEmail"));
    auto *g = new QGridLayout(box);
    g->setVerticalSpacing(2);
    // The extras are read once, when the form is built. They are not part of Table1's edit; only
    // rendben's save call writes them.
    const InvoiceExtras extras = InvoiceExtras::load(m_context.db);
    bic = new QLineEdit(extras.bic, box);
    bic->setObjectName(QStringLiteral("bic"));
    // 11 is the longest BIC that the message in paymentSettingsAccepted allows.
    bic->setMaxLength(11);
    bic->setToolTip(QStringLiteral("A belföldi bank BIC (SWIFT) kódja. Ha meg van adva, az átutalásos forintszámlákra "
                                   "fizetési QR-kód kerül."));
    qrnapok = new QSpinBox(box);
    qrnapok->setObjectName(QStringLiteral("qrnapok"));
    // A stored value outside 0 to 365 is clamped by the spin box, and is saved clamped if rendben
    // runs.
    qrnapok->setRange(0, 365);
    qrnapok->setValue(extras.qrValidDays);
    emailtargy = new QLineEdit(extras.mailSubject, box);
    emailtargy->setObjectName(QStringLiteral("emailtargy"));
    emailszoveg = new QPlainTextEdit(extras.mailBody, box);
    emailszoveg->setObjectName(QStringLiteral("emailszoveg"));
    emailszoveg->setFixedHeight(62);
    // Tab leaves the multi-line body instead of inserting a tab character.
    emailszoveg->setTabChangesFocus(true);
    // The same placeholder hint serves as the tooltip of both the subject and the body.
    const QString fields = QStringLiteral("Helyettesítők: {szamlaszam}, {vevo}, {osszeg}, {hatarido}, {kiallito}");
    emailtargy->setToolTip(fields);
    emailszoveg->setToolTip(fields);
    g->addWidget(labelFor(QStringLiteral("Bank BIC kódja (QR-kódhoz):"), bic, box), 0, 0);
    g->addWidget(bic, 0, 1);
    g->addWidget(labelFor(QStringLiteral("QR-kód érvényes a határidő után (nap):"), qrnapok, box), 0, 2);
    g->addWidget(qrnapok, 0, 3);
    g->addWidget(labelFor(QStringLiteral("E-mail tárgya:"), emailtargy, box), 1, 0);
    g->addWidget(emailtargy, 1, 1, 1, 3);
    g->addWidget(labelFor(QStringLiteral("E-mail szövege:"), emailszoveg, box), 2, 0, Qt::AlignTop);
    g->addWidget(emailszoveg, 2, 1, 1, 3);
    g->setColumnStretch(1, 1);
    return box;
}

// The BIC's form is checked before anything is saved; a BIC beside a bank text with no
// account number in it would give no code, so that is asked about.
bool Tregisztracio1::paymentSettingsAccepted()
{
    // The BIC is checked as trimmed upper case, the form rendben stores, so lower-case letters and
    // surrounding blanks do not fail the check.
    const QString code = bic->text().trimmed().toUpper();
    // An empty BIC means no QR code is wanted, and that needs no further check.
    if (code.isEmpty())
        return true;
    // The message quotes the text as typed, not the upper-cased form.
    if (!paymentqr::isBic(code)) {
        m_context.dialogs.message(this, QStringLiteral("A bank BIC kódja („%1”) 8 vagy 11 jelű, például OTPVHUHB. "
                                                       "Javítsa, vagy hagyja üresen (akkor a számlán nem lesz QR-kód).")
                                            .arg(bic->text()));
        return false;
    }
    // BANK is read from the row being edited, so a bank text just typed here counts before it is
    // posted. The user's answer to confirm decides whether saving goes on.
    if (paymentqr::ibanFromBankText(Table1.text(QStringLiteral("BANK"))).isEmpty())
        return m_context.dialogs.confirm(
            this, QStringLiteral("A belföldi bank mezőjében nincs felismerhető bankszámlaszám (8-8 vagy 8-8-8 jegy), "
                                 "így a számlákra nem kerül QR-kód.\n\nMégis menti így?"));
    return true;
}

void Tregisztracio1::showEvent(QShowEvent *event)
{
    // kelllogo and jelszo show the program's current settings, not the row's fields, while
    // vonalkod shows the row's logika2. All three are refreshed each time the window is shown.
    kelllogo->setChecked(m_context.settings.KELLLOGO);
    jelszo->setChecked(m_context.settings.KELLJELSZO);
    vonalkod->setChecked(Table1.flag(QStringLiteral("logika2")));
    QDialog::showEvent(event);
}

void Tregisztracio1::rendben()
{
    // If either check fails, the row stays in edit and the window stays open for corrections.
    if (!confirmTaxNumbers(m_context.dialogs, this, {adoszamHint, euadoszamHint}) || !paymentSettingsAccepted())
        return;
    Table1.edit();
    // The unbound boxes reach the row only here. Closing any other way leaves KELLJELSZO, KELLLOGO
    // and logika2 as they were.
    Table1.setValue(QStringLiteral("KELLJELSZO"), jelszo->isChecked());
    Table1.setValue(QStringLiteral("KELLLOGO"), kelllogo->isChecked());
    Table1.setValue(QStringLiteral("logika2"), vonalkod->isChecked());
    Table1.post(); // on failure the row stays in edit state and the window stays open
    InvoiceExtras extras;
    extras.bic = bic->text().trimmed().toUpper();
    extras.qrValidDays = qrnapok->value();
    extras.mailSubject = emailtargy->text();
    extras.mailBody = emailszoveg->toPlainText();
    // The extras are saved only after the row's post has returned, with the BIC in the same
    // cleaned form that was checked.
    extras.save(m_context.db);
    Table1.close();
    accept();
}

void Tregisztracio1::loadLogo()
{
    QPixmap logo;
    // The file is always logo.jpg in the working directory. It is only previewed here, not copied
    // or stored in the row.
    if (!logo.load(QDir(m_context.workDir).filePath(QStringLiteral("logo.jpg")))) {
        m_context.dialogs.message(this, QStringLiteral("A logó („logo.jpg”) nem tölthető be."));
        return;
    }
    szamlalogo->setPixmap(logo);
    // repaint draws the new picture at once, so it is already visible when the message appears.
    szamlalogo->repaint();
    m_context.dialogs.message(this, QStringLiteral("A logó betöltve. "));
}

bool Tregisztracio1::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Return in any filtered one-line field moves focus on and is swallowed, so it never
    // reaches the default Rendben button. The multi-line memos are not filtered and keep Enter for
    // new lines.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit *>(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // A double click on the picture loads logo.jpg, while single clicks pass through unhandled.
    if (watched == szamlalogo && event->type() == QEvent::MouseButtonDblClick) {
        loadLogo();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
