#include "platform/report/ReportPreview.h"
#include "platform/ComponentName.h"

#include "platform/report/ReportState.h"

#include "platform/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

QPushButton *addButton(QBoxLayout *row, QWidget *owner, const QString &objectName, const QString &text,
                       const QString &tip)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(objectName);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<Report::State> state, Report::PreviewButtons buttons, QWidget *parent)
    : QDialog(parent), m_state(std::move(state)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    resize(960, 660);
    setSizeGripEnabled(true);
    m_printer->setOutputFormat(QPrinter::PdfFormat); // the preview paints only, never prints itself
    m_printer->setPageLayout(m_state->pageLayout());

    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);

    if (buttons & Report::Zoom) {
        connect(addButton(row, this, QStringLiteral("zoomIn"), QStringLiteral("Nagyítás"), QStringLiteral("Nagyítás (+)")),
                &QPushButton::clicked, this, &ReportPreview::zoomIn);
        connect(addButton(row, this, QStringLiteral("zoomOut"), QStringLiteral("Kicsinyítés"), QStringLiteral("Kicsinyítés (-)")),
                &QPushButton::clicked, this, &ReportPreview::zoomOut);
        connect(addButton(row, this, QStringLiteral("fitPage"), QStringLiteral("Egész oldal"), QStringLiteral("Egy egész oldal látszik")),
                &QPushButton::clicked, this, &ReportPreview::fitPage);
        connect(addButton(row, this, QStringLiteral("fitWidth"), QStringLiteral("Oldalszélesség"), QStringLiteral("Az oldal szélessége tölti ki az ablakot")),
                &QPushButton::clicked, this, &ReportPreview::fitWidth);
        new QShortcut(QKeySequence(Qt::Key_Plus), this, this, &ReportPreview::zoomIn);
        new QShortcut(QKeySequence(Qt::Key_Minus), this, this, &ReportPreview::zoomOut);
    }
    if (buttons & Report::Load)
        connect(addButton(row, this, QStringLiteral("loadTemplate"), QStringLiteral("Megnyitás"), QStringLiteral("Másik nyomtatási sablon betöltése")),
                &QPushButton::clicked, this, &ReportPreview::loadTemplate);
    if (buttons & Report::Save)
        connect(addButton(row, this, QStringLiteral("savePdf"), QStringLiteral("Mentés"), QStringLiteral("Mentés PDF fájlba")),
                &QPushButton::clicked, this, &ReportPreview::savePdf);
    if (buttons & Report::Print)
        connect(addButton(row, this, QStringLiteral("printReport"), QStringLiteral("Nyomtatás"), QStringLiteral("Nyomtatás a kiválasztott nyomtatóra")),
                &QPushButton::clicked, this, &ReportPreview::printReport);
    if (buttons & Report::Find) {
        m_findText = new QLineEdit(this);
        m_findText->setObjectName(QStringLiteral("findText"));
        m_findText->setAccessibleName(QStringLiteral("Keresett szöveg"));
        m_findText->setPlaceholderText(QStringLiteral("Keresett szöveg"));
        m_findText->setMinimumWidth(130);
        m_findText->setMaximumWidth(200);
        row->addWidget(m_findText);
        auto *find = addButton(row, this, QStringLiteral("findButton"), QStringLiteral("Keresés"), QStringLiteral("A szöveg következő előfordulása"));
        connect(find, &QPushButton::clicked, this, [this] { findText(m_findText->text()); });
        connect(m_findText, &QLineEdit::returnPressed, this, [this] { findText(m_findText->text()); });
    }
    if (buttons & Report::Help)
        connect(addButton(row, this, QStringLiteral("helpButton"), QStringLiteral("Súgó"), QStringLiteral("A gombok leírása")),
                &QPushButton::clicked, this, &ReportPreview::showHelp);
    row->addStretch();
    if (buttons & Report::Exit)
        connect(addButton(row, this, QStringLiteral("exitButton"), QStringLiteral("Kilépés"), QStringLiteral("A nyomtatási kép bezárása (Esc)")),
                &QPushButton::clicked, this, &QDialog::reject);

    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAccessibleName(QStringLiteral("Nyomtatási kép"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        m_state->renderPages(*printer);
    });
    layout->addWidget(m_preview, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    layout->addWidget(m_status);

    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] {
        m_status->setText(QStringLiteral("%1. oldal, összesen %2 oldal").arg(currentPage()).arg(pageCount()));
    });
    updateTitle();
    m_preview->updatePreview();
    m_preview->fitToWidth();
    nameWindow(this, QStringLiteral("reportPreview"));
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const { return m_preview->pageCount(); }
int ReportPreview::currentPage() const { return m_preview->currentPage(); }

void ReportPreview::updateTitle()
{
    const QString name = m_state->tmpl ? m_state->tmpl->fileName : QString();
    setWindowTitle(QStringLiteral("Nyomtatási kép – %1").arg(name));
}

void ReportPreview::zoomIn() { m_preview->zoomIn(); }
void ReportPreview::zoomOut() { m_preview->zoomOut(); }
void ReportPreview::fitPage() { m_preview->fitInView(); }
void ReportPreview::fitWidth() { m_preview->fitToWidth(); }

void ReportPreview::loadTemplate()
{
    const QString chosen = m_state->dialogs->openFile(this, QStringLiteral("Nyomtatási sablon betöltése"), m_state->workDir,
                                                      QStringLiteral("Nyomtatási sablon (*.lrf);;Minden fájl (*)"));
    if (chosen.isEmpty())
        return;
    // A template that cannot be used leaves the shown one as it was.
    const QString relative = QDir(m_state->workDir).relativeFilePath(chosen);
    auto loaded = m_state->readTemplate(relative, this);
    if (!loaded)
        return;
    auto previous = std::move(m_state->tmpl);
    auto previousDocument = std::move(m_state->document);
    m_state->tmpl = std::move(loaded);
    if (!m_state->prepare(this)) {
        m_state->tmpl = std::move(previous);
        m_state->document = std::move(previousDocument);
        return;
    }
    m_printer->setPageLayout(m_state->pageLayout());
    m_findFrom = 0;
    updateTitle();
    m_preview->updatePreview();
}

void ReportPreview::savePdf()
{
    const QString proposal = m_state->pdfProposal();
    QDir().mkpath(QFileInfo(proposal).absolutePath());
    const QString path = m_state->dialogs->saveFile(this, QStringLiteral("Mentés PDF fájlba"), proposal,
                                                    QStringLiteral("PDF fájl (*.pdf)"));
    if (path.isEmpty())
        return;
    if (m_state->exportPdf(path, this))
        m_state->dialogs->message(this, QStringLiteral("A(z) „%1” fájl elkészült.").arg(QDir::toNativeSeparators(path)));
}

void ReportPreview::printReport()
{
    m_state->print(this);
}

bool ReportPreview::findText(const QString &text)
{
    if (text.isEmpty() || !m_state->document)
        return false;
    QTextDocument &doc = *m_state->document;
    if (text != m_lastFind)
        m_findFrom = 0;
    m_lastFind = text;
    QTextCursor found = doc.find(text, m_findFrom);
    if (found.isNull() && m_findFrom > 0)
        found = doc.find(text, 0); // from the top again
    if (found.isNull()) {
        m_status->setText(QString());
        m_state->dialogs->message(this, QStringLiteral("A keresett szöveg nem található: „%1”.").arg(text));
        return false;
    }
    m_findFrom = found.selectionEnd();
    const QTextBlock block = doc.findBlock(found.selectionStart());
    double y = doc.documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout *lines = block.layout()) {
        const QTextLine line = lines->lineForTextPosition(found.selectionStart() - block.position());
        if (line.isValid())
            y += line.y();
    }
    const int page = std::clamp(int(y / doc.pageSize().height()) + 1, 1, std::max(1, pageCount()));
    m_preview->setCurrentPage(page);
    m_status->setText(QStringLiteral("„%1”: találat a(z) %2. oldalon.").arg(text).arg(page));
    return true;
}

void ReportPreview::showHelp()
{
    m_state->dialogs->message(this, QStringLiteral(
        "A nyomtatási kép gombjai:\n"
        "Nagyítás, Kicsinyítés (+ és - billentyű): a kép méretének változtatása.\n"
        "Egész oldal, Oldalszélesség: egy teljes oldal, illetve az oldal szélessége látszik.\n"
        "Megnyitás: másik nyomtatási sablon (.lrf) betöltése ugyanazokkal az adatokkal.\n"
        "Mentés: a dokumentum mentése PDF fájlba.\n"
        "Nyomtatás: minden oldal egy példányban a kiválasztott nyomtatóra.\n"
        "Keresés: a beírt szöveg következő előfordulásának oldalára lapoz.\n"
        "Kilépés (Esc): a nyomtatási kép bezárása."));
}
