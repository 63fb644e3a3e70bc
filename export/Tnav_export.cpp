/*
 * Builds the audit export dialog and turns its fields into one export run. Two panels pick
 * invoices by issue date or by number, the type selector sets the invoice type and the default
 * file name, and the directory fields set where under the work directory the file goes. exportRun
 * gathers these into a Request and runs the Exporter, pumping events so the progress bar repaints,
 * then shows the outcome's message. While a run is in progress, RunGuard disables the inputs, and
 * reject and closeEvent refuse to close the window.
 */
#include "export/Tnav_export.h"

#include "export/NavExporter.h"
#include "platform/AppContext.h"
#include "platform/ComponentName.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The run's state: the window refuses a second run and closing until the run ends.
class RunGuard {
public:
    // Marks the run as started and disables the given controls; the destructor undoes both, so
    // they come back on every return and also when an exception leaves exportRun.
    RunGuard(bool &running, const QList<QWidget *> &controls) : m_running(running), m_controls(controls)
    {
        m_running = true;
        for (QWidget *control : m_controls)
            control->setEnabled(false);
    }
    ~RunGuard()
    {
        for (QWidget *control : m_controls)
            control->setEnabled(true);
        m_running = false;
    }

private:
    bool &m_running;
    QList<QWidget *> m_controls;
};

// A line edit created with parent as its Qt parent, which then owns and deletes it.
QLineEdit *lineEdit(QWidget *parent, const QString &name, const QString &text)
{
    return named(new QLineEdit(text, parent), name);
}

} // namespace

Tnav_export::Tnav_export(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_exportDate(QDate::currentDate())
{
    named(this, QStringLiteral("nav_export"));
    setWindowTitle(QStringLiteral("Adóhatósági ellenőrzési adatszolgátatás "));
    buildWindow();
    resize(772, 465);
}

void Tnav_export::buildWindow()
{
    BitBtn1 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Kilépés"), this),
                    QStringLiteral("BitBtn1"));
    edk_datum = lineEdit(this, QStringLiteral("edk_datum"), QStringLiteral("2016.01.01"));
    edv_datum = lineEdit(this, QStringLiteral("edv_datum"), QStringLiteral("2016.01.31"));
    Btn_datum = named(new QPushButton(QStringLiteral("Adatfeladás elkészitése"), this), QStringLiteral("Btn_datum"));
    edk_sorszam = lineEdit(this, QStringLiteral("edk_sorszam"), QStringLiteral("2016-00001"));
    edv_sorszam = lineEdit(this, QStringLiteral("edv_sorszam"), QStringLiteral("2016-00010"));
    Btn_sorszam = named(new QPushButton(QStringLiteral("Adatfeladás elkészitése"), this), QStringLiteral("Btn_sorszam"));
    c_szamlatipus = named(new QComboBox(this), QStringLiteral("c_szamlatipus"));
    // The selector is editable so the user can type a value, but typed text is never added to the
    // list; typeChange reads currentText when focus leaves.
    c_szamlatipus->setEditable(true);
    c_szamlatipus->setInsertPolicy(QComboBox::NoInsert);
    c_szamlatipus->addItems({navexport::kDomesticSelector, navexport::kForeignSelector});
    c_szamlatipus->setAccessibleName(QStringLiteral("Számla tipusa"));
    DirectoryEdit1 = lineEdit(this, QStringLiteral("DirectoryEdit1"), {});
    QAction *browse = DirectoryEdit1->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Célkönyvtár kiválasztása"));
    ed_export_helye = lineEdit(this, QStringLiteral("ed_export_helye"), {});
    // Until the first type change, the file name is the default for the BSZ code.
    Ed_xml_helye = lineEdit(this, QStringLiteral("Ed_xml_helye"), navexport::defaultFileName(QStringLiteral("BSZ")));
    ProgressBar1 = named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setAccessibleName(QStringLiteral("Feldolgozás folyamatának készültsége %-ban kifejezve."));

    // Each range panel stacks its two labelled fields in a form and places its run button below
    // them, on the right.
    const auto rangePanel = [this](const QString &title, const QString &fromLabel, QLineEdit *from,
                                   const QString &toLabel, QLineEdit *to, QPushButton *run) {
        auto *box = new QGroupBox(title, this);
        auto *form = new QFormLayout;
        form->addRow(fromLabel, from);
        form->addRow(toLabel, to);
        auto *column = new QVBoxLayout(box);
        column->addLayout(form);
        column->addWidget(run, 0, Qt::AlignRight);
        return box;
    };
    auto *ranges = new QHBoxLayout;
    ranges->addWidget(rangePanel(QStringLiteral("Exportálás megadott időintervallum alapján"),
                                 QStringLiteral("Kezdő számlakiállitás dátuma"), edk_datum,
                                 QStringLiteral("Záró számlakiállitás dátuma"), edv_datum, Btn_datum));
    ranges->addWidget(rangePanel(QStringLiteral("Exportálás megadott számlaszám tartomány alapján"),
                                 QStringLiteral("Kezdő számlaszám"), edk_sorszam, QStringLiteral("Záró számlaszám"),
                                 edv_sorszam, Btn_sorszam));

    auto *parameters = new QGroupBox(QStringLiteral("Paraméterek beállitása"), this);
    auto *grid = new QGridLayout(parameters);
    grid->setVerticalSpacing(2);
    // Each label above its field, so that long directory paths fit.
    const auto addRow = [grid, parameters](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, parameters);
        label->setBuddy(field);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row + 1, 0);
        // The field's row is kept 6 pixels taller than the field asks for, because the grid's
        // vertical spacing is only 2.
        grid->setRowMinimumHeight(row + 1, field->sizeHint().height() + 6);
    };
    addRow(QStringLiteral("Számla tipusa  (belfőldi,devizás,FAD,előleg stb. )"), c_szamlatipus);
    addRow(QStringLiteral("Az elkészített export fájl tárolási helyének keresése elkészítése (célkönyvtár)"),
           DirectoryEdit1);
    addRow(QStringLiteral("Az elkészített export fájl tárolási helye"), ed_export_helye);
    addRow(QStringLiteral("Az elkészített export fájl neve "), Ed_xml_helye);

    auto *progressCaption = new QLabel(QStringLiteral("Feldolgozás folyamatának készültsége %-ban kifejezve."), this);
    progressCaption->setBuddy(ProgressBar1);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(new QLabel(QStringLiteral("0 %"), this));
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(new QLabel(QStringLiteral("100%"), this));

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(ranges);
    layout->addWidget(parameters);
    layout->addStretch(1);
    layout->addWidget(progressCaption);
    layout->addLayout(progressRow);

    // The close button goes through close(), so closeEvent can refuse it during a run.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(Btn_datum, &QPushButton::clicked, this, [this] { exportRun(navexport::Mode::ByDate); });
    connect(Btn_sorszam, &QPushButton::clicked, this, [this] { exportRun(navexport::Mode::ByNumber); });
    connect(browse, &QAction::triggered, this, &Tnav_export::browseDirectory);
    // Enter in the directory field takes its text without creating the directory; a mouse release
    // in the field, caught by the event filter, takes the text and creates the directory.
    connect(DirectoryEdit1, &QLineEdit::returnPressed, this, [this] { chooseDirectory(false); });
    c_szamlatipus->installEventFilter(this);
    DirectoryEdit1->installEventFilter(this);
}

bool Tnav_export::eventFilter(QObject *watched, QEvent *event)
{
    // Focus that moves into the combo's own popup list does not count as leaving, so the type
    // change waits until the selector is really left.
    if (watched == c_szamlatipus && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        typeChange();
    if (watched == DirectoryEdit1 && event->type() == QEvent::MouseButtonRelease)
        chooseDirectory(true);
    return QDialog::eventFilter(watched, event);
}

QString Tnav_export::exportPath() const
{
    const QDir work(m_context.workDir);
    const QString directory = ed_export_helye->text();
    // A relative directory is resolved under the work directory, and an absolute one is kept
    // because QDir::filePath returns it unchanged; for example, work directory /w, directory out/
    // and name a.xml give /w/out/a.xml, and an empty directory gives /w/a.xml.
    return QDir(directory.isEmpty() ? work.path() : work.filePath(directory)).filePath(Ed_xml_helye->text());
}

void Tnav_export::typeChange()
{
    const QString text = c_szamlatipus->currentText();
    if (text == m_appliedSelectorText)
        return;   // left without a change: a typed file name stays
    m_appliedSelectorText = text;
    // The code taken from the selector chooses the default file name and, when invoiceType knows
    // it, the type; for an unknown code m_type keeps the previous type.
    m_tipuskod = navexport::typeCode(text);
    Ed_xml_helye->setText(navexport::defaultFileName(m_tipuskod));
    // A directory already entered is created under the work directory now.
    if (!ed_export_helye->text().isEmpty())
        QDir(m_context.workDir).mkpath(ed_export_helye->text());
    if (const auto type = navexport::invoiceType(m_tipuskod)) {
        m_type = *type;
        // Only the first missing table is reported, and the type is applied even so.
        for (const QString &table : {m_type.headerTable, m_type.lineTable})
            if (!m_context.db.hasTable(table)) {
                m_context.dialogs.message(this, QStringLiteral("A(z) „%1” számlatípus táblája („%2”) nem található "
                                                               "az adatbázisban.")
                                                    .arg(m_type.code, table));
                break;
            }
    }
}

void Tnav_export::chooseDirectory(bool create)
{
    const QString directory = DirectoryEdit1->text().trimmed();
    if (directory.isEmpty())
        return;   // nothing chosen yet: the directory field keeps its text
    // A trailing slash is added only when it is missing, so "out" and "out/" both become "out/".
    ed_export_helye->setText(directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/'));
    if (create)
        QDir(m_context.workDir).mkpath(directory);
}

void Tnav_export::browseDirectory()
{
    // The picker opens at the directory field's text, or at the work directory when that field is
    // empty; a cancelled picker returns an empty string and changes nothing.
    const QString chosen = m_context.dialogs.chooseDirectory(
        this, QStringLiteral("Az export fájl célkönyvtára"),
        DirectoryEdit1->text().isEmpty() ? m_context.workDir : DirectoryEdit1->text());
    if (chosen.isEmpty())
        return;
    DirectoryEdit1->setText(chosen);
    chooseDirectory(true);
}

void Tnav_export::exportRun(navexport::Mode mode)
{
    // processEvents during a run can still deliver events, so a run already in progress makes any
    // new one return at once.
    if (m_running)
        return;
    // A blank file name stops the run before any control is disabled or any directory is made.
    if (Ed_xml_helye->text().trimmed().isEmpty()) {
        m_context.dialogs.message(this, QStringLiteral("Adja meg az elkészített export fájl nevét."));
        return;
    }
    // Every input and the close button stay disabled until guard is destroyed at the end of this
    // method.
    RunGuard guard(m_running, {Btn_datum, Btn_sorszam, BitBtn1, c_szamlatipus, DirectoryEdit1, ed_export_helye,
                               Ed_xml_helye, edk_datum, edv_datum, edk_sorszam, edv_sorszam});
    if (!ed_export_helye->text().isEmpty())
        QDir(m_context.workDir).mkpath(ed_export_helye->text());
    navexport::Request request;
    request.type = m_type;
    request.selection = mode == navexport::Mode::ByDate
                            ? navexport::Selection{mode, edk_datum->text(), edv_datum->text()}
                            : navexport::Selection{mode, edk_sorszam->text(), edv_sorszam->text()};
    request.targetPath = exportPath();
    // The export date is set once, when the dialog is built, so every run from one window uses the
    // same date.
    request.exportDate = m_exportDate;

    // Measures the time since events were last pumped, for the throttle below.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    runCommand(m_context.dialogs, this, [&] {
        navexport::Exporter exporter(m_context.db, m_context.settings);
        const navexport::Outcome outcome = exporter.run(request, [&](int percent) {
            showProgress(percent);
            // Repaint and take events now and then: every invoice would cost more than the work.
            if (sinceEvents.elapsed() >= 40) {
                QApplication::processEvents();
                sinceEvents.restart();
            }
        });
        // The message is shown whatever the outcome; the status itself is not looked at here.
        m_context.dialogs.message(this, outcome.message);
    });
    // The bar returns to zero once the run and its message are over.
    ProgressBar1->setValue(0);
}

void Tnav_export::showProgress(int percent)
{
    // A percent equal to the one already shown does nothing.
    if (ProgressBar1->value() != percent)
        ProgressBar1->setValue(percent);
}

void Tnav_export::reject()
{
    // Escape and other rejects are ignored while a run is in progress.
    if (!m_running)
        QDialog::reject();
}

void Tnav_export::closeEvent(QCloseEvent *event)
{
    // Closing, from the window frame or the close button, is refused during a run.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
