/*
 * Builds the online reporting settings dialog. It covers the four technical-user secrets, the test
 * and production addresses, the timeout, send-on-first-print and the starting date. load fills the
 * widgets from the database row, and showSystem refreshes the system banner and the secret
 * placeholders whenever the production button toggles. Save validates the addresses, stores any
 * typed secrets under the selected system and writes the settings row. The connection test first
 * runs a token exchange with the typed or stored secrets. Only when the authority accepts them,
 * and after confirmation if they replace stored values, does it call save.
 */
#include "export/online/Tonline_beallitas.h"

#include "export/online/OnlineClient.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Secret boxes are masked and capped at 200 characters.
QLineEdit *secretEdit(QWidget *parent, const QString &name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(200);
    return edit;
}

// ExpandingFieldsGrow lets the address and secret fields take the dialog's full width.
QFormLayout *formIn(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

} // namespace

// Pairs each edit with its keyring name in the order login, password, signature key, exchange key.
// showSystem relies on this order when it indexes by position.
std::array<Tonline_beallitas::SecretBox, 4> Tonline_beallitas::secretBoxes() const
{
    return {SecretBox{ed_login, online::secretkey::login}, SecretBox{ed_jelszo, online::secretkey::password},
            SecretBox{ed_alairokulcs, online::secretkey::signatureKey},
            SecretBox{ed_cserekulcs, online::secretkey::exchangeKey}};
}

Tonline_beallitas::Tonline_beallitas(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    // Widgets must exist before load fills them, and load ends with showSystem, which needs both
    // the radio buttons and the secret boxes.
    buildWindow();
    nameWindow(this, QStringLiteral("online_beallitas"));
    load();
}

void Tonline_beallitas::buildWindow()
{
    setWindowTitle(QStringLiteral("NAV online számla beállítások"));
    lb_rendszer = named(new QLabel(this), QStringLiteral("lb_rendszer"));
    lb_rendszer->setWordWrap(true);
    QFont strong = lb_rendszer->font();
    strong.setBold(true);
    lb_rendszer->setFont(strong);
    ed_login = named(new QLineEdit(this), QStringLiteral("ed_login"));
    ed_login->setEchoMode(QLineEdit::Password);
    ed_jelszo = secretEdit(this, QStringLiteral("ed_jelszo"));
    ed_alairokulcs = secretEdit(this, QStringLiteral("ed_alairokulcs"));
    ed_cserekulcs = secretEdit(this, QStringLiteral("ed_cserekulcs"));
    rb_teszt = named(new QRadioButton(QStringLiteral("Teszt rendszer"), this), QStringLiteral("rb_teszt"));
    rb_eles = named(new QRadioButton(QStringLiteral("Éles rendszer"), this), QStringLiteral("rb_eles"));
    ed_teszt_cim = named(new QLineEdit(this), QStringLiteral("ed_teszt_cim"));
    ed_eles_cim = named(new QLineEdit(this), QStringLiteral("ed_eles_cim"));
    sp_idokorlat = named(new QSpinBox(this), QStringLiteral("sp_idokorlat"));
    // QSpinBox clamps out-of-range values. A stored timeout of 600 therefore shows as 300, and the
    // next save writes 300.
    sp_idokorlat->setRange(5, 300);
    sp_idokorlat->setSuffix(QStringLiteral(" mp"));
    cb_nyomtataskor = named(new QCheckBox(QStringLiteral("A számla beküldése az első nyomtatásakor"), this),
                            QStringLiteral("cb_nyomtataskor"));
    de_kezdo_datum = named(new QDateEdit(this), QStringLiteral("de_kezdo_datum"));
    de_kezdo_datum->setCalendarPopup(true);
    de_kezdo_datum->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));

    auto *user = new QGroupBox(QStringLiteral("Technikai felhasználó (a kulcstartóban tárolva, rendszerenként)"), this);
    QFormLayout *userForm = formIn(user);
    userForm->addRow(labelFor(QStringLiteral("Felhasználónév"), ed_login, user), ed_login);
    userForm->addRow(labelFor(QStringLiteral("Jelszó"), ed_jelszo, user), ed_jelszo);
    userForm->addRow(labelFor(QStringLiteral("XML aláírókulcs"), ed_alairokulcs, user), ed_alairokulcs);
    userForm->addRow(labelFor(QStringLiteral("XML cserekulcs"), ed_cserekulcs, user), ed_cserekulcs);

    auto *connection = new QGroupBox(QStringLiteral("Kapcsolat"), this);
    QFormLayout *connectionForm = formIn(connection);
    auto *system = new QHBoxLayout;
    system->addWidget(rb_teszt);
    system->addWidget(rb_eles);
    system->addStretch(1);
    connectionForm->addRow(system);
    connectionForm->addRow(labelFor(QStringLiteral("Teszt rendszer címe"), ed_teszt_cim, connection), ed_teszt_cim);
    connectionForm->addRow(labelFor(QStringLiteral("Éles rendszer címe"), ed_eles_cim, connection), ed_eles_cim);
    connectionForm->addRow(labelFor(QStringLiteral("Várakozás a válaszra"), sp_idokorlat, connection), sp_idokorlat);

    auto *sending = new QGroupBox(QStringLiteral("Beküldés"), this);
    QFormLayout *sendingForm = formIn(sending);
    sendingForm->addRow(cb_nyomtataskor);
    sendingForm->addRow(labelFor(QStringLiteral("Beküldendő számlák kelte ettől"), de_kezdo_datum, sending),
                        de_kezdo_datum);

    BitBtnProba = named(new QPushButton(QStringLiteral("Kapcsolat próbája"), this), QStringLiteral("BitBtnProba"));
    BitBtnMentes = named(new QPushButton(QStringLiteral("Mentés"), this), QStringLiteral("BitBtnMentes"));
    BitBtnMegse = named(new QPushButton(QStringLiteral("Mégse"), this), QStringLiteral("BitBtnMegse"));
    // As the default button, Save is triggered by Enter in any field.
    BitBtnMentes->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnProba);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnMentes);
    buttons->addWidget(BitBtnMegse);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lb_rendszer);
    layout->addWidget(user);
    layout->addWidget(connection);
    layout->addWidget(sending);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    // The dialog closes only when save reports success. On failure it stays open with the user's
    // input.
    connect(BitBtnMentes, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(BitBtnMegse, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnProba, &QPushButton::clicked, this, [this] { tryConnection(); });
    // Radio buttons sharing a parent are auto-exclusive, so rb_eles toggles on any switch between
    // the two. One connection covers both directions.
    connect(rb_eles, &QRadioButton::toggled, this, [this] { showSystem(); });
}

QString Tonline_beallitas::taxpayer() const
{
    const QString id = online::taxpayerId(m_context.settings.ADOSZAM);
    // The keyring names are built from this id, so without a valid tax number no secret can be
    // read or stored.
    if (id.isEmpty())
        throw UserError(QStringLiteral("A cég adószáma hiányzik vagy hibás a beállításokban (%1); a technikai "
                                     "felhasználó a cég adószáma alatt tárolódik.")
                          .arg(m_context.settings.ADOSZAM));
    return id;
}

void Tonline_beallitas::showSystem()
{
    const bool production = rb_eles->isChecked();
    lb_rendszer->setText(production ? QStringLiteral("A számlák a NAV ÉLES rendszerébe mennek: ez a valódi "
                                                     "adatszolgáltatás.")
                                    : QStringLiteral("A számlák a NAV TESZT rendszerébe mennek: ez nem teljesíti "
                                                     "az adatszolgáltatást."));
    // Production is shown in red and test in blue.
    lb_rendszer->setStyleSheet(production ? QStringLiteral("color: #a00000;") : QStringLiteral("color: #00609c;"));
    // What is stored is never shown: the box only tells that something is there.
    runCommand(m_context.dialogs, this, [this, production] {
        // Without a keyring or a usable tax number, the placeholders stay as they were, and no
        // error dialog is raised just for showing the window.
        if (!m_context.secrets || online::taxpayerId(m_context.settings.ADOSZAM).isEmpty())
            return;
        const online::Credentials stored = online::storedCredentials(
            *m_context.secrets, taxpayer(),
            production ? onlinestate::System::Production : onlinestate::System::Test);
        // The values are listed in secretBoxes order, so index i pairs each stored value with its
        // own box.
        const QString values[] = {stored.login, stored.password, stored.signatureKey, stored.exchangeKey};
        for (int i = 0; i < 4; ++i)
            secretBoxes()[size_t(i)].edit->setPlaceholderText(
                values[i].isEmpty() ? QStringLiteral("nincs megadva")
                                    : QStringLiteral("tárolva – cseréjéhez írja be az újat"));
    });
}

void Tonline_beallitas::checkAddresses() const
{
    // Both addresses are checked whichever system is selected, since both are saved.
    for (QLineEdit *address : {ed_teszt_cim, ed_eles_cim}) {
        const QUrl url(address->text().trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw UserError(QStringLiteral("A(z) „%1” nem HTTPS cím; a NAV-hoz csak titkosított kapcsolaton "
                                         "küldhető adat.").arg(address->text()));
    }
}

void Tonline_beallitas::load()
{
    const online::Settings settings = online::loadSettings(m_context.db);
    (settings.production ? rb_eles : rb_teszt)->setChecked(true);
    ed_teszt_cim->setText(settings.testUrl);
    ed_eles_cim->setText(settings.productionUrl);
    sp_idokorlat->setValue(settings.timeoutSeconds);
    cb_nyomtataskor->setChecked(settings.sendOnFirstPrint);
    de_kezdo_datum->setDate(settings.reportFrom);
    showSystem();
}

bool Tonline_beallitas::save()
{
    // Callers treat a true return as success: the Save button closes the dialog, and tryConnection
    // reports the connection as accepted.
    return runCommand(m_context.dialogs, this, [this] {
        checkAddresses();
        online::Settings settings;
        settings.production = rb_eles->isChecked();
        settings.testUrl = ed_teszt_cim->text().trimmed();
        settings.productionUrl = ed_eles_cim->text().trimmed();
        settings.timeoutSeconds = sp_idokorlat->value();
        settings.sendOnFirstPrint = cb_nyomtataskor->isChecked();
        settings.reportFrom = de_kezdo_datum->date();
        // Any non-empty box counts as an intent to store secrets. Boxes left empty keep their
        // stored values, because storeCredentials skips empty fields.
        const bool typedSecret = !(ed_login->text() + ed_jelszo->text() + ed_alairokulcs->text() +
                                   ed_cserekulcs->text()).isEmpty();
        if (typedSecret) {
            if (!m_context.secrets)
                throw UserError(QStringLiteral("A jelszótároló nem érhető el, a technikai felhasználó nem menthető."));
            online::Credentials typed;
            typed.login = ed_login->text();
            typed.password = ed_jelszo->text();
            typed.signatureKey = ed_alairokulcs->text();
            typed.exchangeKey = ed_cserekulcs->text();
            // The secrets go under the system selected in the dialog, the same one written to the
            // settings row.
            online::storeCredentials(*m_context.secrets, taxpayer(), settings.system(), typed);
        }
        // The typed secrets are not left in the boxes once stored. The placeholders then show
        // whether a value is kept.
        for (const SecretBox &box : secretBoxes())
            box.edit->clear();
        online::saveSettings(m_context.db, settings);
    });
}

void Tonline_beallitas::tryConnection()
{
    // The flag carries the lambda's outcome out of runCommand, so save runs only after a
    // successful, confirmed trial.
    bool accepted = false;
    runCommand(m_context.dialogs, this, [this, &accepted] {
        checkAddresses();
        if (!m_context.secrets)
            throw UserError(QStringLiteral("A jelszótároló nem érhető el."));
        const onlinestate::System system =
            rb_eles->isChecked() ? onlinestate::System::Production : onlinestate::System::Test;
        const online::Credentials stored = online::storedCredentials(*m_context.secrets, taxpayer(), system);
        // What the user typed, the stored value where a box is empty.
        online::Credentials trial = stored;
        bool replaces = false;
        // Each tuple links a box, the trial field it fills and the stored value it would replace.
        for (const auto &[edit, field, storedValue] :
             {std::tuple{ed_login, &trial.login, stored.login}, std::tuple{ed_jelszo, &trial.password, stored.password},
              std::tuple{ed_alairokulcs, &trial.signatureKey, stored.signatureKey},
              std::tuple{ed_cserekulcs, &trial.exchangeKey, stored.exchangeKey}}) {
            // An empty box keeps the stored value in the trial.
            if (edit->text().isEmpty())
                continue;
            // A replacement counts only when a stored value exists and differs. Stored "a" with
            // typed "a" is not one, typed "b" is, and typing where nothing was stored is not.
            replaces = replaces || (!storedValue.isEmpty() && storedValue != edit->text());
            *field = edit->text();
        }
        if (trial.login.isEmpty() || trial.password.isEmpty() || trial.signatureKey.isEmpty()
            || trial.exchangeKey.isEmpty())
            throw UserError(QStringLiteral("A technikai felhasználó mind a négy adatát adja meg a próbához."));
        // The address and timeout come from the widgets, not the saved row, so unsaved edits are
        // what get tested. 30 seconds becomes 30000 ms.
        const QUrl url((system == onlinestate::System::Production ? ed_eles_cim : ed_teszt_cim)->text().trimmed());
        online::OnlineClient client({url, sp_idokorlat->value() * 1000}, trial);
        try {
            // A token exchange is the trial: it succeeds only when the authority accepts the login
            // and signature.
            client.tokenExchange();
        } catch (const online::OnlineError &error) {
            // The authority's text is kept and turned into a UserError. Throwing here leaves
            // accepted false, so nothing is stored.
            throw UserError(error.text + QStringLiteral("\n\nA beírt adatok nem kerültek tárolásra."));
        }
        if (replaces
            && !m_context.dialogs.confirm(this, QStringLiteral("A NAV elfogadta a beírt adatokat. Ezek lépjenek a(z) "
                                                               "%1 rendszer eddig tárolt technikai felhasználója "
                                                               "helyébe?")
                                                    .arg(onlinestate::systemName(system)))) {
            m_context.dialogs.message(this, QStringLiteral("A tárolt technikai felhasználó maradt."));
            // Declining returns with accepted still false, so save is skipped and the stored user
            // stays.
            return;
        }
        accepted = true;
    });
    // save stores the typed secrets and the current settings, then clears the boxes. The success
    // message appears only when that save also succeeded.
    if (accepted && save())
        m_context.dialogs.message(this, QStringLiteral("A kapcsolat rendben: a NAV elfogadta a technikai felhasználót."));
    // The placeholders are refreshed in every case, so they reflect whatever the keyring now
    // holds.
    showSystem();
}
