/*
 * A dialog that fills its address box and checkbox from loadSettings when it is built. On
 * "Rendben", save() checks the address and stores both values with saveSettings before closing.
 * Both the load and the save run inside runCommand with the context's dialogs. "Mégsem" closes
 * without storing anything.
 */
#include "invoicing/rates/Tarfolyam_beallitas.h"

#include "invoicing/rates/CentralBankRates.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

Tarfolyam_beallitas::Tarfolyam_beallitas(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setWindowTitle(QStringLiteral("Árfolyam-lekérés beállításai"));
    ed_cim = named(new QLineEdit(this), QStringLiteral("ed_cim"));
    // The box is sized to about 48 average characters, so a typical service address is shown
    // whole.
    ed_cim->setMinimumWidth(ed_cim->fontMetrics().averageCharWidth() * 48);
    cb_automatikus = named(new QCheckBox(QStringLiteral("A devizás számlán az árfolyam lekérése magától, ha a "
                                                        "deviza vagy a teljesítés dátuma változik"),
                                         this),
                           QStringLiteral("cb_automatikus"));
    auto *form = new QFormLayout;
    form->addRow(labelFor(QStringLiteral("A központi bank árfolyam-szolgáltatásának címe:"), ed_cim, this), ed_cim);
    form->addRow(cb_automatikus);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = named(buttons->addButton(QStringLiteral("Rendben"), QDialogButtonBox::AcceptRole),
                     QStringLiteral("bt_rendben"));
    named(buttons->addButton(QStringLiteral("Mégsem"), QDialogButtonBox::RejectRole), QStringLiteral("bt_megsem"));
    ok->setDefault(true);
    // Accepting does not close the dialog by itself. Only save() calls accept(), so a refused
    // address leaves the window open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { runCommand(m_context.dialogs, this, [this] { save(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The stored values are loaded only after the widgets exist, because they are written straight
    // into those widgets.
    runCommand(m_context.dialogs, this, [this] {
        const centralbank::RateSettings settings = centralbank::loadSettings(m_context.db);
        ed_cim->setText(settings.address);
        cb_automatikus->setChecked(settings.automatic);
    });
    nameWindow(this, QStringLiteral("arfolyam_beallitas"));
}

void Tarfolyam_beallitas::save()
{
    const QString address = ed_cim->text().trimmed();
    // StrictMode parsing rejects malformed text that tolerant parsing would repair. The checks
    // below are the same three that RateClient::ratesBetween applies before it posts, so a stored
    // address is not refused there for these reasons.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        m_context.dialogs.message(this, QStringLiteral("A(z) „%1” nem webcím. A szolgáltatás címe https:// "
                                                       "kezdetű, például %2")
                                            .arg(address, centralbank::kDefaultAddress));
        ed_cim->setFocus();
        return;
    }
    // The trimmed text is stored, which is the same text that was checked.
    centralbank::saveSettings(m_context.db, {address, cb_automatikus->isChecked()});
    accept();
}
