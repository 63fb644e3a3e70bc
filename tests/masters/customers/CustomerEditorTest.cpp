/*
 * Exercises the customer editor Tbevelaimp, opened over the customer list's current record. The
 * tests cover its captions and label buddies, input limits, the Enter focus chain, the settlement
 * picker Tvarosok, joining the address parts into one line, the address warning and check on
 * closing, the tax number hint with its confirmation, and the country proposed from an EU tax
 * number. The fixture puts the list's Table1 into edit state with uzemmod "MOD" before building
 * the editor, and registers the settlement list in the context so the picker can be reached. Edits
 * made in the editor are read back through the list's dataset.
 */
#include "CustomersFixture.h"

#include "masters/customers/AddressCheck.h"
#include "platform/DbControls.h"
#include "masters/customers/Tbevelaimp.h"
#include "masters/customers/TaxNumberHint.h"
#include "masters/lookups/Tvarosok.h"
#include "platform/DbControls.h"

#include <QComboBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// A customer list on one stored customer with the editor open on it in edit state, and a
// settlement list for the picker.
struct EditorFixture : CustomersFixture {
    // The settlement list outlives the editor, which uses it through context.varosok.
    std::unique_ptr<Tvarosok> varosok;
    std::unique_ptr<Tbevelaimp> editor;

    EditorFixture()
    {
        addCustomer("00007", "Alfa Kft.");
        context.db.exec(QStringLiteral("INSERT INTO varosok (KOD, NEV) VALUES ('1132', 'Budapest XIII.'), "
                                       "('6720', 'Szeged'), ('7621', 'Pécs')"));
        // The picker is reached through the context, so the pointer must be set before the editor
        // is built.
        varosok = std::make_unique<Tvarosok>(context);
        context.varosok = varosok.get();
        openList();
        // The editor is built over a record already in edit state, as the list would leave it
        // before a change.
        list->Table1.edit();
        list->uzemmod = QStringLiteral("MOD");
        editor = std::make_unique<Tbevelaimp>(context, list.get());
        editor->show();
        // Processing pending events lets the shown editor take its first focus before the tests
        // read focusWidget.
        QApplication::processEvents();
    }
    ~EditorFixture()
    {
        // The editor is destroyed first, and the context pointer is then cleared so it is not left
        // pointing at the settlement list when that member is destroyed.
        editor.reset();
        context.varosok = nullptr;
    }

    Dataset &table() { return list->Table1; }
};

// Sends a Return key press to the widget.
void enter(QWidget *widget)
{
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

TEST(CustomerEditor, CaptionLabelsAndFirstFocus)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Vevő ügyfél adatainak karbantartása"));
    EXPECT_EQ(e.objectName(), QStringLiteral("bevelaimp"));
    EXPECT_EQ(e.focusWidget(), e.EditKOD);
    EXPECT_EQ(e.EditKOD->text(), QStringLiteral("00007"));
    const QList<QPair<QWidget *, QString>> labels = {
        {e.EditKOD, "Sorszám"},          {e.EditNEV1, "Név"},            {e.EditNEV2, "Név folytatása"},
        {e.EditIRSZAM, "Irányitószám"},  {e.EditVAROS, "Település"},     {e.Editr_kerulet, "Kerület"},
        {e.Editr_cimnev, "Cim megnevezése "}, {e.Editr_jelleg, "Jellege"}, {e.Editr_hazszam, "Házszám"},
        {e.Editr_epulet, "Épület"},      {e.Editr_lepcsohaz, "Lépcsőház"}, {e.Editr_szint, "Emelet"},
        {e.Editr_ajto, "Ajtó"},          {e.EditCIM, "Cím ( egy sorban egyesítve )"}, {e.EditTELEFON, "Telefon"},
        {e.EditTELEFAX, "Telefax"},      {e.EditADOSZAM, "Adószám"},     {e.ComboFIZMOD, "Fizetés módja"},
        {e.EditBANK, "Bank"},            {e.EditATUT_HAT, "Átut. nap sz."}, {e.EditKEDVEZMENY, "Kedv.%."},
        {e.MemoINFORMACIO, "Megjegyzés"}, {e.Editorszagkod, "Országkód"},
    };
    // The label text must match, and its buddy must be the box itself so the label's shortcut
    // moves focus into that box.
    for (const auto &[box, caption] : labels) {
        QLabel *label = e.labelOf(box);
        ASSERT_NE(label, nullptr) << caption.toStdString();
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->buddy(), box) << caption.toStdString();
    }
    // The one-line address is only built by the join button, never typed.
    EXPECT_TRUE(e.EditCIM->isReadOnly());
    QStringList payments;
    for (int i = 0; i < e.ComboFIZMOD->count(); ++i)
        payments << e.ComboFIZMOD->itemText(i);
    EXPECT_EQ(payments, (QStringList{"Készpénz", "Átutalás", "Csekk", "Bankkártya"}));
    EXPECT_TRUE(e.ComboFIZMOD->isEditable());
    EXPECT_EQ(e.bvaros->text(), QStringLiteral(">"));
    EXPECT_EQ(e.bcimegyesit->text(), QStringLiteral("Címelemek egyesítése egy sorba"));
    EXPECT_EQ(e.BitBtn1->text(), QStringLiteral("Rendben"));
    EXPECT_EQ(e.BitBtn2->text(), QStringLiteral("Mégsem"));
}

TEST(CustomerEditor, BoxesTakeNoMoreThanTheirLimit)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    // The limits of the form, and never more than the column stores: a longer text would be
    // cut without a word when saved.
    const QList<QPair<DbEdit *, int>> limits = {
        {e.EditKOD, 5},        {e.EditNEV1, 80},        {e.EditNEV2, 80},        {e.EditIRSZAM, 4},
        {e.EditVAROS, 20},     {e.Editr_kerulet, 8},    {e.Editr_cimnev, 20},    {e.Editr_jelleg, 20},
        {e.Editr_hazszam, 20}, {e.Editr_epulet, 5},     {e.Editr_lepcsohaz, 5},  {e.Editr_szint, 5},
        {e.Editr_ajto, 5},     {e.EditTELEFON, 15},     {e.EditTELEFAX, 15},     {e.EditADOSZAM, 13},
        {e.EditBANK, 50},      {e.EditKEDVEZMENY, 2},
    };
    for (const auto &[box, limit] : limits)
        EXPECT_EQ(box->maxLength(), limit) << box->objectName().toStdString();

    // Typed text is cut at maxLength: "113299" stores "1132" and "125" stores "12".
    typeText(e.EditIRSZAM, QStringLiteral("113299"));
    EXPECT_EQ(f.table().text(QStringLiteral("IRSZAM")), QStringLiteral("1132"));
    typeText(e.EditKEDVEZMENY, QStringLiteral("125"));
    EXPECT_EQ(f.table().text(QStringLiteral("KEDVEZMENY")), QStringLiteral("12"));
    // The term box drops non-digits as they are typed, so "1x5" becomes the integer 15.
    typeText(e.EditATUT_HAT, QStringLiteral("1x5"));
    EXPECT_EQ(e.EditATUT_HAT->text(), QStringLiteral("15")) << "only digits are taken";
    EXPECT_EQ(f.table().integer(QStringLiteral("ATUT_HAT")), 15);

    // A stored settlement longer than the box's limit is shown whole, not cut.
    f.table().setValue(QStringLiteral("VAROS"), QStringLiteral("Balatonfüredi kistérség része"));
    EXPECT_EQ(e.EditVAROS->text(), QStringLiteral("Balatonfüredi kistérség része"));

    e.ComboFIZMOD->setFocus();
    e.ComboFIZMOD->activated(1);
    emit e.ComboFIZMOD->activated(1);
    // Choosing item 1 stores that item's text, not its index, in FIZMOD.
    EXPECT_EQ(f.table().text(QStringLiteral("FIZMOD")), QStringLiteral("Átutalás"));
}

TEST(CustomerEditor, EnterWalksTheChain)
{
    EditorFixture f;
    // Pressing Enter on bvaros opens the settlement picker modally; this action cancels it so the
    // chain can go on.
    f.dialogs.modalActions.push_back([](QDialog *window) {
        qobject_cast<ListWindow *>(window)->cancelPick();
        return int(QDialog::Rejected);
    });
    Tbevelaimp &e = *f.editor;
    // The chain is not the visual order: kerulet jumps to szint, and jelleg, hazszam, epulet,
    // lepcsohaz and szint all go straight to ajto.
    const QList<QPair<QWidget *, QWidget *>> chain = {
        {e.EditKOD, e.EditNEV1},          {e.EditNEV1, e.EditNEV2},           {e.EditNEV2, e.bvaros},
        {e.bvaros, e.Editr_cimnev},       // opens the settlement picker, then goes on to the street name
        {e.EditIRSZAM, e.EditVAROS},      {e.EditVAROS, e.Editr_cimnev},      {e.Editr_cimnev, e.Editr_kerulet},
        {e.Editr_kerulet, e.Editr_szint}, {e.Editr_jelleg, e.Editr_ajto},     {e.Editr_hazszam, e.Editr_ajto},
        {e.Editr_epulet, e.Editr_ajto},   {e.Editr_lepcsohaz, e.Editr_ajto},  {e.Editr_szint, e.Editr_ajto},
        {e.Editr_ajto, e.EditTELEFON},    {e.EditTELEFON, e.EditTELEFAX},     {e.EditTELEFAX, e.EditADOSZAM},
        {e.EditADOSZAM, e.Editorszagkod}, {e.Editorszagkod, e.ComboFIZMOD},   {e.ComboFIZMOD, e.EditBANK},
        {e.EditBANK, e.EditATUT_HAT},
        {e.EditATUT_HAT, e.EditKEDVEZMENY}, {e.EditKEDVEZMENY, e.MemoINFORMACIO}, {e.MemoINFORMACIO, e.BitBtn1},
    };
    for (const auto &[from, to] : chain) {
        // Each step gives focus to the widget itself before Enter, so one step cannot depend on
        // where the previous one ended.
        from->setFocus();
        enter(from);
        EXPECT_EQ(e.focusWidget(), to) << from->objectName().toStdString() << " -> "
                                       << (e.focusWidget() ? e.focusWidget()->objectName().toStdString() : "none");
    }
    // Only the bvaros step opened a modal window.
    EXPECT_EQ(f.dialogs.modalWindows, QStringList{"varosok"});
    EXPECT_TRUE(e.MemoINFORMACIO->toPlainText().isEmpty()) << "Enter moved on, it typed no line break";
    EXPECT_TRUE(e.isVisible());

    // Enter on BitBtn1 accepts the editor just as a click would.
    enter(e.BitBtn1); // "Rendben" by Enter closes the editor
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.result(), int(QDialog::Accepted));
}

TEST(CustomerEditor, SettlementPickerFillsPostalCodeAndSettlement)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    // The leftover text would narrow the picker if the editor did not empty it before opening.
    f.varosok->betuk->setText(QStringLiteral("leftover"));
    f.dialogs.modalActions.push_back([](QDialog *window) {
        auto *settlements = qobject_cast<ListWindow *>(window);
        EXPECT_TRUE(settlements->betuk->text().isEmpty()) << "the editor picks without a search";
        // The picker is moved to code 6720, and Enter in its grid takes that row.
        settlements->Table1.locate(QStringLiteral("KOD"), QStringLiteral("6720"));
        QTest::keyClick(settlements->DBGrid1, Qt::Key_Return);
        return window->result();
    });
    e.bvaros->click();
    // Taking a row copies both postal code and settlement name into the customer and moves focus
    // on to the street name.
    EXPECT_EQ(f.table().text(QStringLiteral("IRSZAM")), QStringLiteral("6720"));
    EXPECT_EQ(f.table().text(QStringLiteral("VAROS")), QStringLiteral("Szeged"));
    EXPECT_EQ(e.EditVAROS->text(), QStringLiteral("Szeged"));
    EXPECT_TRUE(f.varosok->betuk->text().isEmpty());
    EXPECT_EQ(e.focusWidget(), e.Editr_cimnev);

    // Esc in the picker: "xxx", nothing taken, the box emptied again.
    f.dialogs.modalActions.push_back([](QDialog *window) {
        auto *settlements = qobject_cast<ListWindow *>(window);
        settlements->Table1.locate(QStringLiteral("KOD"), QStringLiteral("7621"));
        QTest::keyClick(settlements->DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(settlements->betuk->text(), QStringLiteral("xxx"));
        return window->result();
    });
    // Enter on bvaros opens the same picker as a click.
    enter(e.bvaros);
    EXPECT_EQ(f.dialogs.modalWindows, (QStringList{"varosok", "varosok"}));
    EXPECT_EQ(f.table().text(QStringLiteral("IRSZAM")), QStringLiteral("6720"));
    EXPECT_EQ(f.table().text(QStringLiteral("VAROS")), QStringLiteral("Szeged"));
    EXPECT_TRUE(f.varosok->betuk->text().isEmpty());
}

TEST(CustomerEditor, JoinButtonBuildsTheOneLineAddress)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    const QList<QPair<DbEdit *, QString>> typed = {
        {e.Editr_kerulet, "XIII"}, {e.Editr_cimnev, "Váci"}, {e.Editr_jelleg, "út"}, {e.Editr_hazszam, "12"},
        {e.Editr_epulet, "A"},     {e.Editr_lepcsohaz, "2"},  {e.Editr_szint, "3"},   {e.Editr_ajto, "4"},
    };
    for (const auto &[box, text] : typed)
        typeText(box, text);
    e.bcimegyesit->click();
    // Each filled part is followed by its suffix (ker., ép., lph., em., aj.); the street name, its
    // kind and the house number stay bare.
    EXPECT_EQ(e.EditCIM->text(), QStringLiteral("XIII ker. Váci út 12 A ép. 2 lph. 3 em. 4 aj."));

    // All parts but the street name are emptied, so the join must add no suffix or extra spaces.
    for (const auto &[box, text] : typed) {
        if (box != e.Editr_cimnev) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
        }
    }
    e.Editr_cimnev->selectAll();
    typeText(e.Editr_cimnev, QStringLiteral("Fő"));
    e.bcimegyesit->click();
    // The join writes the result into the record's CIM field.
    EXPECT_EQ(f.table().text(QStringLiteral("CIM")), QStringLiteral("Fő"));
}

TEST(CustomerEditor, DoneWarnsAboutAnIncompleteAddressAndSavesAnyway)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    // Only the postal code is given, so the settlement and street are missing.
    typeText(e.EditIRSZAM, QStringLiteral("1132"));
    e.BitBtn1->click();
    ASSERT_EQ(f.dialogs.messages.size(), 1);
    // The editor still closes after the warning and the record stays in change mode "MOD".
    EXPECT_EQ(f.dialogs.messages[0], customers::addressWarning(customers::Wording::Editor));
    EXPECT_TRUE(f.dialogs.messages[0].contains(QStringLiteral("a telepulés neve")));
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(f.list->uzemmod, QStringLiteral("MOD"));

    // The register's own check words the second line correctly.
    EXPECT_TRUE(nav_cim_ell(f.context));
    EXPECT_EQ(f.dialogs.messages.last(), customers::addressWarning(customers::Wording::Check));

    // A complete address: no warning from either.
    f.dialogs.messages.clear();
    f.table().setValue(QStringLiteral("VAROS"), QStringLiteral("Budapest"));
    f.table().setValue(QStringLiteral("r_cimnev"), QStringLiteral("Váci"));
    f.table().setValue(QStringLiteral("CIM"), QStringLiteral("Váci út 12"));
    // The values are posted before the check, which then finds a complete address, returns false
    // and shows nothing.
    f.table().post();
    EXPECT_FALSE(nav_cim_ell(f.context));
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

TEST(CustomerEditor, CloseBoxAndEscKeepTheRecordForSaving)
{
    // The plain list fixture is used, so the editor comes from the list's New button on an empty
    // table and the record gets code 00001.
    CustomersFixture f;
    Tfugyfelek &list = f.openList();
    f.dialogs.modalActions.push_back([](QDialog *window) {
        auto *editor = qobject_cast<Tbevelaimp *>(window);
        typeText(editor->EditNEV1, QStringLiteral("Bezárt Bt."));
        QTest::keyClick(editor->EditNEV1, Qt::Key_Escape);
        // Esc is expected to leave the editor open.
        EXPECT_TRUE(editor->isVisible()) << "Esc does not close the editor";
        // Closing through the window's close box still stores the typed name.
        editor->close();
        return window->result();
    });
    list.BitBtn1->click();
    EXPECT_EQ(list.uzemmod, QStringLiteral("INS"));
    EXPECT_EQ(f.context.db.scalar(QStringLiteral("SELECT NEV1 FROM ugyfelek WHERE KOD = '00001'")).toString(),
              QStringLiteral("Bezárt Bt."));
}

TEST(CustomerEditor, WrongTaxNumberIsShownAtOnceAndSavedOnlyWhenConfirmed)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    // A complete address comes first, so the only question asked on closing is about the tax
    // number.
    f.table().setValue(QStringLiteral("VAROS"), QStringLiteral("Budapest"));
    f.table().setValue(QStringLiteral("IRSZAM"), QStringLiteral("1132"));
    f.table().setValue(QStringLiteral("r_cimnev"), QStringLiteral("Váci"));
    f.table().setValue(QStringLiteral("CIM"), QStringLiteral("Váci út 12"));
    EXPECT_TRUE(e.adoszamHint->isHidden());

    // The hint shows as soon as the number is typed, before closing.
    typeText(e.EditADOSZAM, QStringLiteral("10773382-2-44"));
    EXPECT_FALSE(e.adoszamHint->isHidden());
    EXPECT_TRUE(e.adoszamHint->text().contains(QStringLiteral("ellenőrző számjegye")));

    // "Nem": the editor stays open and the number stays as typed.
    e.BitBtn1->click();
    ASSERT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_TRUE(f.dialogs.questions[0].contains(QStringLiteral("10773382-2-44")));
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(f.table().text(QStringLiteral("ADOSZAM")), QStringLiteral("10773382-2-44"));

    // "Igen": saved as typed, never corrected.
    f.dialogs.confirmAnswers.push_back(true);
    // After "Igen" the editor closes and the number is stored exactly as typed.
    e.BitBtn1->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(f.table().text(QStringLiteral("ADOSZAM")), QStringLiteral("10773382-2-44"));

    // A right number hides the hint and asks nothing.
    f.dialogs.questions.clear();
    // The same editor is shown again for the second round.
    e.show();
    e.EditADOSZAM->clear();
    typeText(e.EditADOSZAM, QStringLiteral("10773381-2-44"));
    // A number that passes the check hides the hint, and closing asks nothing.
    EXPECT_TRUE(e.adoszamHint->isHidden());
    e.BitBtn1->click();
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_FALSE(e.isVisible());
}

TEST(CustomerEditor, StoredOldTaxNumberIsShownButNotAskedAboutAgain)
{
    EditorFixture f;
    // The number is stored before a second editor is built over the same record, so it counts as
    // the stored value.
    f.table().setValue(QStringLiteral("ADOSZAM"), QStringLiteral("12345678-1-11"));
    Tbevelaimp again(f.context, f.list.get()); // opened on the stored number
    again.show();
    EXPECT_FALSE(again.adoszamHint->isHidden());
    // With no answers queued, any question would be refused and the editor would stay open; the
    // test expects it to close without asking.
    f.dialogs.confirmAnswers.clear();
    again.BitBtn1->click();
    EXPECT_TRUE(f.dialogs.questions.isEmpty());
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(f.table().text(QStringLiteral("ADOSZAM")), QStringLiteral("12345678-1-11"));
}

// The country is HU unless given; an EU VAT number typed in proposes its member state where
// the country was left at HU, and a country the user gave is kept.
TEST(CustomerEditor, CountryIsProposedFromAnEuTaxNumber)
{
    EditorFixture f;
    Tbevelaimp &e = *f.editor;
    // A new record in this fixture shows HU in the country box.
    EXPECT_EQ(e.Editorszagkod->text(), QStringLiteral("HU"));
    struct Step {
        const char *typedTaxNumber;
        const char *typedCountry; // null: left as it is
        const char *country;
    };
    const Step steps[] = {
        {"12345678-2-41", nullptr, "HU"},
        {"ATU12345678", nullptr, "AT"},
        {"DE123456789", nullptr, "AT"},  // a country no longer HU is the user's
        {"CHE-123.456.789", "CH", "CH"},
    };
    // Each step may first type a country, then replaces the tax number and presses Enter in its
    // box. Both the record's orszagkod and the box are checked afterwards.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typedTaxNumber);
        if (step.typedCountry) {
            e.Editorszagkod->selectAll();
            typeText(e.Editorszagkod, QString::fromLatin1(step.typedCountry));
        }
        e.EditADOSZAM->setFocus();
        e.EditADOSZAM->selectAll();
        typeText(e.EditADOSZAM, QString::fromLatin1(step.typedTaxNumber));
        enter(e.EditADOSZAM);
        EXPECT_EQ(f.table().value(QStringLiteral("orszagkod")).toString(), QString::fromLatin1(step.country));
        EXPECT_EQ(e.Editorszagkod->text(), QString::fromLatin1(step.country));
    }
}
