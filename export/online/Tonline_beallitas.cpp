#include "export/online/Tonline_beallitas.h"

#include "export/online/OnlineClient.h"
#include "export/online/OnlineSettings.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit *secretEdit(QWidget *parent, const QString &name)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(200);
    return edit;
}

QFormLayout *formIn(QGroupBox *box)
{
    auto *form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

} // namespace

std::array<Tonline_beallitas::SecretBox, 4> Tonline_beallitas::secretBoxes() const
{
    return {SecretBox{ed_login, online::secretkey::login}, SecretBox{ed_jelszo, online::secretkey::password},
            SecretBox{ed_alairokulcs, online::secretkey::signatureKey},
            SecretBox{ed_cserekulcs, online::secretkey::exchangeKey}};
}

Tonline_beallitas::Tonline_beallitas(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    buildWindow();
    nameWindow(this, QStringLiteral("online_beallitas"));
    load();
}

void Tonline_beallitas::buildWindow()
{
    setWindowTitle(QStringLiteral("NAV online számla beállítások"));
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
    sp_idokorlat->setRange(5, 300);
    sp_idokorlat->setSuffix(QStringLiteral(" mp"));
    cb_nyomtataskor = named(new QCheckBox(QStringLiteral("A számla beküldése az első nyomtatásakor"), this),
                            QStringLiteral("cb_nyomtataskor"));
    de_kezdo_datum = named(new QDateEdit(this), QStringLiteral("de_kezdo_datum"));
    de_kezdo_datum->setCalendarPopup(true);
    de_kezdo_datum->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));

    auto *user = new QGroupBox(QStringLiteral("Technikai felhasználó (a kulcstartóban tárolva)"), this);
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
    BitBtnMentes->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnProba);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnMentes);
    buttons->addWidget(BitBtnMegse);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(user);
    layout->addWidget(connection);
    layout->addWidget(sending);
    layout->addLayout(buttons);
    setMinimumWidth(560);

    connect(BitBtnMentes, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(BitBtnMegse, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnProba, &QPushButton::clicked, this, [this] { tryConnection(); });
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
    // What is stored is never shown: the box only tells that something is there.
    runCommand(m_context.dialogs, this, [this] {
        if (!m_context.secrets)
            return;
        for (const SecretBox &box : secretBoxes())
            box.edit->setPlaceholderText(m_context.secrets->read(box.key).isEmpty()
                                             ? QStringLiteral("nincs megadva")
                                             : QStringLiteral("tárolva – cseréjéhez írja be az újat"));
    });
}

bool Tonline_beallitas::save()
{
    return runCommand(m_context.dialogs, this, [this] {
        for (QLineEdit *address : {ed_teszt_cim, ed_eles_cim}) {
            const QUrl url(address->text().trimmed(), QUrl::StrictMode);
            if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
                throw DbError(QStringLiteral("A(z) „%1” nem HTTPS cím; a NAV-hoz csak titkosított kapcsolaton "
                                             "küldhető adat.").arg(address->text()));
        }
        online::Settings settings;
        settings.production = rb_eles->isChecked();
        settings.testUrl = ed_teszt_cim->text().trimmed();
        settings.productionUrl = ed_eles_cim->text().trimmed();
        settings.timeoutSeconds = sp_idokorlat->value();
        settings.sendOnFirstPrint = cb_nyomtataskor->isChecked();
        settings.reportFrom = de_kezdo_datum->date();
        const bool typedSecret = !(ed_login->text() + ed_jelszo->text() + ed_alairokulcs->text() +
                                   ed_cserekulcs->text()).isEmpty();
        if (typedSecret && !m_context.secrets)
            throw DbError(QStringLiteral("A jelszótároló nem érhető el, a technikai felhasználó nem menthető."));
        for (const SecretBox &box : secretBoxes()) {
            if (!box.edit->text().isEmpty())
                m_context.secrets->write(box.key, box.edit->text());
            box.edit->clear();
        }
        online::saveSettings(m_context.db, settings);
    });
}

void Tonline_beallitas::tryConnection()
{
    if (!save())
        return;
    runCommand(m_context.dialogs, this, [this] {
        if (!m_context.secrets)
            throw DbError(QStringLiteral("A jelszótároló nem érhető el."));
        const online::Settings settings = online::loadSettings(m_context.db);
        online::OnlineClient client({settings.activeUrl(), settings.timeoutSeconds * 1000},
                                    online::loadCredentials(*m_context.secrets, m_context.settings));
        try {
            client.tokenExchange();
        } catch (const online::OnlineError &error) {
            throw DbError(error.text);
        }
        m_context.dialogs.message(this, QStringLiteral("A kapcsolat rendben: a NAV elfogadta a technikai felhasználót."));
    });
    load();
}
