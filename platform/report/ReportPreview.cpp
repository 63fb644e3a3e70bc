/*
 * Shows a prepared report in a dialog made of a row of the requested buttons, a scrolling page
 * view and a status line with a stop button, all sharing one Report::State. A zero-interval timer
 * calls makeMorePages between the user's events, so the state lays out further master rows until
 * every page is found, a step fails or the user stops it. ReportPageView paints only the pages in
 * sight, asking the state for each image at the current dpi and keeping up to eight of them. Load,
 * save, print and find go through the state and then call pagesChanged, which brings the timer,
 * the stop button, the view and the status line in line with the state's pages.
 */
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
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <QAbstractScrollArea>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// Every button is made the same way; with auto-default off, the Enter key does not press a focused
// button as the dialog's default, so in the find box it only triggers returnPressed.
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

// The pages one under the other on a grey ground, each painted when it comes into sight;
// a few painted pages are kept for scrolling back and forth.
class ReportPageView : public QAbstractScrollArea {
public:
    ReportPageView(std::shared_ptr<Report::State> state, QWidget *parent)
        : QAbstractScrollArea(parent), m_state(std::move(state))
    {
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
        horizontalScrollBar()->setSingleStep(40);
    }

    double dpi() const { return m_dpi; }
    // The page under the middle of the view is taken before the zoom changes the page stride and
    // set again after it, so the same page stays in sight; cached images are dropped because they
    // were painted at the old resolution.
    void setDpi(double dpi)
    {
        const int page = currentPage();
        m_dpi = std::clamp(dpi, 15.0, 600.0);
        m_cache.clear();
        updateScrollBars();
        setCurrentPage(page);
        viewport()->update();
    }
    // For an A4 portrait page (210 mm) in an 820 px wide viewport: (820 - 24) / 210 * 25.4 gives
    // about 96.3 dpi.
    void fitWidth() { setDpi((viewport()->width() - 2 * kGap) / pageSizeMm().width() * 25.4); }
    void fitPage()
    {
        const QSizeF mm = pageSizeMm();
        setDpi(std::min((viewport()->width() - 2 * kGap) / mm.width(), (viewport()->height() - 2 * kGap) / mm.height()) * 25.4);
    }

    int pageCount() const { return m_state->pagesFound(); }
    // The page under the viewport's middle line, 1-based, and 0 with no pages. At 96 dpi an A4
    // page is 1123 px high, so the stride is 1135; with the scroll value at 2000 and a 600 px
    // viewport the middle is 2300, and 2300 / 1135 = 2 gives page 3.
    int currentPage() const
    {
        if (pageCount() == 0)
            return 0;
        const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
        return std::clamp(middle / pageStride() + 1, 1, pageCount());
    }
    void setCurrentPage(int page)
    {
        // With no pages the page is still clamped to 1, so the view goes to the top.
        verticalScrollBar()->setValue((std::clamp(page, 1, std::max(1, pageCount())) - 1) * pageStride());
    }
    // New pages were made, or the made ones changed (their count in the footer, a new template).
    void pagesChanged(bool repaintAll)
    {
        // A full repaint is needed when footers change, since every cached image holds the old
        // "Oldal: n/m" text.
        if (repaintAll)
            m_cache.clear();
        updateScrollBars();
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(viewport());
        const QSize page = pageSizePx();
        // A page narrower than the viewport is centred; a wider one starts at the gap and moves
        // with the horizontal scroll bar.
        const int x = std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
        const int top = verticalScrollBar()->value();
        // The indexes of the pages whose band meets the viewport; with no pages, last is -1 and
        // nothing is painted.
        const int first = top / pageStride();
        const int last = std::min(pageCount() - 1, (top + viewport()->height()) / pageStride());
        for (int i = first; i <= last; ++i) {
            const QRect place(x, kGap + i * pageStride() - top, page.width(), page.height());
            // The shadow is the page's rectangle moved 3 px right and down, drawn under the page
            // image.
            painter.fillRect(place.translated(3, 3), QColor(0, 0, 0, 60));
            painter.drawImage(place.topLeft(), pageImage(i));
        }
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }

private:
    static constexpr int kGap = 12;
    static constexpr int kKeptPages = 8;

    QSizeF pageSizeMm() const { return m_state->pageLayout().fullRect(QPageLayout::Millimeter).size(); }
    QSize pageSizePx() const
    {
        const QSizeF mm = pageSizeMm();
        return QSize(qRound(mm.width() / 25.4 * m_dpi), qRound(mm.height() / 25.4 * m_dpi));
    }
    int pageStride() const { return pageSizePx().height() + kGap; }

    void updateScrollBars()
    {
        const QSize page = pageSizePx();
        // The scroll range is the whole column of pages plus the top gap, less what the viewport
        // shows, and never below zero.
        verticalScrollBar()->setRange(0, std::max(0, kGap + pageCount() * pageStride() - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    // A linear search over at most eight entries. When the cache is full, the entry added first is
    // dropped, whether or not it was shown lately. The returned reference must be used before the
    // next call, because adding or erasing entries moves the vector's elements.
    const QImage &pageImage(int page)
    {
        for (auto &[number, image] : m_cache)
            if (number == page)
                return image;
        if (int(m_cache.size()) >= kKeptPages)
            m_cache.erase(m_cache.begin());
        m_cache.emplace_back(page, m_state->pageImage(page, m_dpi, this));
        return m_cache.back().second;
    }

    std::shared_ptr<Report::State> m_state;
    double m_dpi = 96.0;
    std::vector<std::pair<int, QImage>> m_cache; // oldest first
};

// The view is made after the buttons and before the status line, so the buttons sit above the
// pages and the status line with its stop button below them.
ReportPreview::ReportPreview(std::shared_ptr<Report::State> state, Report::PreviewButtons buttons, QWidget *parent)
    : QDialog(parent), m_state(std::move(state))
{
    resize(960, 660);
    setSizeGripEnabled(true);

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
        // The + and - keys zoom only when the zoom buttons were asked for.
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
    // The stretch pushes the exit button to the right end of the row.
    row->addStretch();
    if (buttons & Report::Exit)
        connect(addButton(row, this, QStringLiteral("exitButton"), QStringLiteral("Kilépés"), QStringLiteral("A nyomtatási kép bezárása (Esc)")),
                &QPushButton::clicked, this, &QDialog::reject);

    m_view = new ReportPageView(m_state, this);
    m_view->setObjectName(QStringLiteral("preview"));
    m_view->setAccessibleName(QStringLiteral("Nyomtatási kép"));
    layout->addWidget(m_view, 1);

    auto *bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    bottom->addWidget(m_status, 1);
    m_stop = addButton(bottom, this, QStringLiteral("stopButton"), QStringLiteral("Leállítás"),
                       QStringLiteral("A további oldalak összeállításának leállítása"));
    connect(m_stop, &QPushButton::clicked, this, &ReportPreview::stopMakingPages);

    // The pages after the first are made a window of rows at a time, between the user's events.
    m_maker = new QTimer(this);
    // A zero interval makes the timer fire whenever the event loop has no other work, so page
    // making never blocks the window.
    m_maker->setInterval(0);
    connect(m_maker, &QTimer::timeout, this, &ReportPreview::makeMorePages);
    // Scrolling changes the current page shown in the status line.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::updateStatus);

    updateTitle();
    // Starts the page-making timer when the state is prepared but not every page is found yet.
    pagesChanged();
    // The view opens at 120 % of 96 dpi, that is 115.2 dpi.
    m_view->setDpi(96.0 * 1.2);
    nameWindow(this, QStringLiteral("reportPreview"));
}

ReportPreview::~ReportPreview() = default;

QWidget *ReportPreview::pageView() const { return m_view; }
int ReportPreview::pageCount() const { return m_view->pageCount(); }
int ReportPreview::currentPage() const { return m_view->currentPage(); }
bool ReportPreview::isMakingPages() const { return m_maker->isActive(); }

void ReportPreview::updateTitle()
{
    const QString name = m_state->tmpl ? m_state->tmpl->fileName : QString();
    setWindowTitle(QStringLiteral("Nyomtatási kép – %1").arg(name));
}

void ReportPreview::updateStatus()
{
    QString text;
    // Three cases: every page is known, pages are still being made with the rows done so far, or
    // the making was stopped before the end.
    if (m_state->allPagesFound())
        text = QStringLiteral("%1. oldal, összesen %2 oldal").arg(currentPage()).arg(pageCount());
    else if (isMakingPages())
        text = QStringLiteral("%1. oldal, eddig %2 oldal – készül: %3 / %4 sor")
                   .arg(currentPage()).arg(pageCount()).arg(m_state->rowsDone()).arg(m_state->rowCount());
    else
        text = QStringLiteral("%1. oldal, eddig %2 oldal (az összeállítás leállítva)").arg(currentPage()).arg(pageCount());
    if (!m_note.isEmpty())
        text += QStringLiteral(" · ") + m_note;
    m_status->setText(text);
}

// Called when the pages were prepared anew: the making starts over.
void ReportPreview::pagesChanged()
{
    // Without prepared pages there is nothing to make, so the timer stops and the stop button is
    // hidden.
    const bool more = m_state->pages && !m_state->allPagesFound();
    if (more)
        m_maker->start();
    else
        m_maker->stop();
    m_stop->setVisible(more);
    m_view->pagesChanged(true);
    updateStatus();
}

void ReportPreview::makeMorePages()
{
    const int before = pageCount();
    // A failed step (already told to the user, with the report left unprepared) stops the timer
    // just as the last page does.
    if (!m_state->findMorePages(this) || m_state->allPagesFound()) {
        m_maker->stop();
        m_stop->setVisible(false);
    }
    // When the count is known every footer shows it: the pages in sight are painted anew.
    m_view->pagesChanged(m_state->allPagesFound() || before == 0);
    updateStatus();
}

void ReportPreview::stopMakingPages()
{
    m_maker->stop();
    m_stop->setVisible(false);
    updateStatus();
}

void ReportPreview::zoomIn() { m_view->setDpi(m_view->dpi() * 1.25); }
void ReportPreview::zoomOut() { m_view->setDpi(m_view->dpi() / 1.25); }
void ReportPreview::fitPage() { m_view->fitPage(); }
void ReportPreview::fitWidth() { m_view->fitWidth(); }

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
    // The shown template and its pages are kept aside, so that a failed prepare can put them back
    // and the window keeps showing what it showed.
    auto previous = std::move(m_state->tmpl);
    auto previousPages = std::move(m_state->pages);
    m_state->tmpl = std::move(loaded);
    if (!m_state->prepare(this)) {
        m_state->tmpl = std::move(previous);
        m_state->pages = std::move(previousPages);
        return;
    }
    // Page numbers of the new document differ, so the search starts again from its first page and
    // the old note is dropped.
    m_findFrom = 0;
    m_note.clear();
    updateTitle();
    pagesChanged();
}

void ReportPreview::savePdf()
{
    const QString proposal = m_state->pdfProposal();
    // The proposed folder ("pdf" in the working directory) is created first, so that the save
    // dialog can open in it.
    QDir().mkpath(QFileInfo(proposal).absolutePath());
    const QString path = m_state->dialogs->saveFile(this, QStringLiteral("Mentés PDF fájlba"), proposal,
                                                    QStringLiteral("PDF fájl (*.pdf)"));
    if (path.isEmpty())
        return;
    const bool saved = m_state->exportPdf(path, this);
    // Called whether or not the export succeeded, so the timer, stop button and view match
    // whatever pages the state holds afterwards.
    pagesChanged();
    if (saved)
        m_state->dialogs->message(this, QStringLiteral("A(z) „%1” fájl elkészült.").arg(QDir::toNativeSeparators(path)));
}

void ReportPreview::printReport()
{
    m_state->print(this);
    pagesChanged();
}

bool ReportPreview::findText(const QString &text)
{
    if (text.isEmpty() || !m_state->pages)
        return false;
    // A new text restarts the search at the first page; the same text goes on after the last hit.
    // Example: a first search finds page index 4, page 5 is shown and m_findFrom becomes 5, so
    // pressing find again searches from index 5 on.
    if (text != m_lastFind)
        m_findFrom = 0;
    m_lastFind = text;
    const int page = m_state->findText(text, m_findFrom, this);
    // The search may find more pages in the state, so the view and timer are updated before the
    // result is shown.
    pagesChanged();
    if (page < 0) {
        m_note.clear();
        updateStatus();
        m_state->dialogs->message(this, QStringLiteral("A keresett szöveg nem található: „%1”.").arg(text));
        return false;
    }
    m_findFrom = page + 1; // the next search goes on from the following page
    // The state counts pages from 0 and the view from 1, so the hit's index is shifted by one.
    m_view->setCurrentPage(page + 1);
    m_note = QStringLiteral("„%1”: találat a(z) %2. oldalon.").arg(text).arg(page + 1);
    updateStatus();
    return true;
}

void ReportPreview::showHelp()
{
    // The help text lists every button, whether or not it was asked for in this window.
    m_state->dialogs->message(this, QStringLiteral(
        "A nyomtatási kép gombjai:\n"
        "Nagyítás, Kicsinyítés (+ és - billentyű): a kép méretének változtatása.\n"
        "Egész oldal, Oldalszélesség: egy teljes oldal, illetve az oldal szélessége látszik.\n"
        "Megnyitás: másik nyomtatási sablon (.lrf) betöltése ugyanazokkal az adatokkal.\n"
        "Mentés: a dokumentum mentése PDF fájlba.\n"
        "Nyomtatás: minden oldal egy példányban a kiválasztott nyomtatóra.\n"
        "Keresés: a beírt szöveg következő előfordulásának oldalára lapoz.\n"
        "Leállítás: a hosszú lista további oldalainak összeállítása leáll; a mentés és a nyomtatás "
        "ilyenkor is a teljes listát adja.\n"
        "Kilépés (Esc): a nyomtatási kép bezárása."));
}
