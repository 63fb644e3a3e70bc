/*
 * A dialog that shows the Markdown user guide from the resources, with a tree of its headings
 * beside it and a text search above. Loading runs in order: the source is set, pictures wider than
 * the text are scaled down, then the tree is built from heading blocks, each item storing its
 * block's position for goTo. Search runs over a folded copy of the plain text whose positions
 * match the document's, so a match index is a cursor position. The help namespace opens one such
 * window per owner, jumps to the chapter mapped from the calling window's object name, and routes
 * a bare F1 to it application-wide.
 */
#include "platform/help/HelpWindow.h"

#include "platform/ComponentName.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Loaded as a Markdown resource; the pictures it names are found through the :/guide search path
// set beside it.
const QString kGuide = QStringLiteral("qrc:/guide/sugo.md");

// Lower case without accents, one character for one: positions in the folded text are
// positions in the document.
QString folded(const QString &text)
{
    QString result = text.toLower();
    for (QChar &c : result) {
        if (c.unicode() < 0x80)
            continue;
        // Decomposition splits an accented letter into its base and combining marks, e.g. 'é' into
        // 'e' and an acute. Only an ASCII base replaces the character, so each character becomes
        // at most one and the length stays as toLower left it.
        const QString base = QString(c).normalized(QString::NormalizationForm_D);
        if (!base.isEmpty() && base.at(0).unicode() < 0x80)
            c = base.at(0);
    }
    return result;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Súgó – Felhasználói kézikönyv"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Deleted on close, so open makes a new window next time because findChild no longer finds the
    // old one.
    setAttribute(Qt::WA_DeleteOnClose);

    contents = named(new QTreeWidget(this), QStringLiteral("contents"));
    contents->setHeaderLabel(QStringLiteral("Tartalom"));
    contents->setAccessibleName(QStringLiteral("Tartalom"));
    text = named(new QTextBrowser(this), QStringLiteral("text"));
    text->setOpenExternalLinks(false);
    text->setAccessibleName(QStringLiteral("A kézikönyv szövege"));
    searchBox = named(new QLineEdit(this), QStringLiteral("searchBox"));
    searchBox->setPlaceholderText(QStringLiteral("Keresett szó, például: storno"));
    findButton = named(new QPushButton(QStringLiteral("Keresés"), this), QStringLiteral("findButton"));
    // Not an auto-default button, so Enter in the search box is not passed on to it as the
    // dialog's default button, which would run findNext a second time.
    findButton->setAutoDefault(false);
    searchResult = named(new QLabel(this), QStringLiteral("searchResult"));
    auto *searchLabel = labelFor(QStringLiteral("Keresés a kézikönyvben:"), searchBox, this);

    auto *search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(searchBox, 1);
    search->addWidget(findButton);
    search->addWidget(searchResult);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(contents);
    splitter->addWidget(text);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({260, 740});
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(splitter, 1);

    connect(searchBox, &QLineEdit::returnPressed, this, &HelpWindow::findNext);
    connect(findButton, &QPushButton::clicked, this, &HelpWindow::findNext);
    // Both activation and a single click jump to the heading; UserRole holds the heading block's
    // document position.
    connect(contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { goTo(item->data(0, Qt::UserRole).toInt()); });
    connect(contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { goTo(item->data(0, Qt::UserRole).toInt()); });

    loadGuide();
    resize(1000, 700);
    nameWindow(this, QStringLiteral("sugo"));
}

void HelpWindow::loadGuide()
{
    text->setSearchPaths({QStringLiteral(":/guide")});
    text->setSource(QUrl(kGuide), QTextDocument::MarkdownResource);
    fitPictures();
    buildContents();
}

void HelpWindow::fitPictures()
{
    // Screenshots are shown at most this wide, so that the text needs no sideways scrolling.
    constexpr double kMaxWidth = 640;
    QTextDocument *document = text->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            // The picture as the document loaded it through the search path; a null image is left
            // at its own size.
            const QImage image = document->resource(QTextDocument::ImageResource, QUrl(picture.name())).value<QImage>();
            if (image.isNull() || image.width() <= kMaxWidth)
                continue;
            picture.setWidth(kMaxWidth);
            // Keeps the aspect ratio: a 1280×800 screenshot becomes 640×400.
            picture.setHeight(kMaxWidth * image.height() / image.width());
            // The cursor spans just the picture's fragment, so only that picture's format changes.
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

void HelpWindow::buildContents()
{
    contents->clear();
    // Only heading levels 1 to 3 become entries.
    QList<QTreeWidgetItem *> parents; // the last item of each level
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level <= 0 || level > 3)
            continue;
        // A heading of level n cuts the stack to n-1 entries, so it hangs under the latest heading
        // above its level. E.g. after headings of levels 1, 2, 2, a level-3 heading goes under the
        // second level-2 one.
        while (parents.size() >= level)
            parents.removeLast();
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(contents) : new QTreeWidgetItem(parents.last());
        item->setText(0, block.text());
        item->setData(0, Qt::UserRole, block.position());
        while (parents.size() < level - 1)
            parents.append(item); // a skipped level hangs under this heading
        parents.append(item);
    }
    // Only the top-level chapters are opened.
    contents->expandToDepth(0);
}

void HelpWindow::goTo(int position)
{
    QTextCursor cursor(text->document());
    cursor.setPosition(position);
    // Setting the cursor alone scrolls only as far as needed to make the cursor visible.
    text->setTextCursor(cursor);
    // The heading at the top of the view, not merely somewhere in it.
    const QRectF place = text->document()->documentLayout()->blockBoundingRect(cursor.block());
    text->verticalScrollBar()->setValue(int(place.top()));
}

bool HelpWindow::showChapter(const QString &heading)
{
    // Compared by prefix in folded form, so case and accents do not matter, and the first match in
    // tree order wins.
    const QString wanted = folded(heading);
    for (QTreeWidgetItemIterator it(contents); *it; ++it) {
        if (folded((*it)->text(0)).startsWith(wanted)) {
            contents->setCurrentItem(*it);
            goTo((*it)->data(0, Qt::UserRole).toInt());
            return true;
        }
    }
    return false;
}

QString HelpWindow::foldedText() const
{
    // The document's characters, one for one (paragraph breaks count as one character).
    QString plain;
    // The '\n' after each block stands for the one position the document gives a block break, so
    // indexes in this text are document positions.
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
        plain += block.text() + QLatin1Char('\n');
    return folded(plain);
}

int HelpWindow::countOf(const QString &needle) const
{
    const QString wanted = folded(needle.trimmed());
    // An empty needle counts as no match rather than being counted between every character.
    return wanted.isEmpty() ? 0 : int(foldedText().count(wanted));
}

bool HelpWindow::findNext()
{
    const QString wanted = folded(searchBox->text().trimmed());
    if (wanted.isEmpty()) {
        searchResult->setText(QStringLiteral("Írja be a keresett szót."));
        return false;
    }
    const QString haystack = foldedText();
    // Searches on from the end of the current selection, so repeated presses step to the next
    // match instead of finding the selected one again.
    qsizetype at = haystack.indexOf(wanted, text->textCursor().selectionEnd());
    if (at < 0)
        at = haystack.indexOf(wanted); // from the beginning again
    if (at < 0) {
        searchResult->setText(QStringLiteral("Nincs találat."));
        return false;
    }
    QTextCursor cursor(text->document());
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + wanted.size()), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    text->ensureCursorVisible();
    // The count is of matches in the whole text, not only those after the cursor.
    searchResult->setText(QStringLiteral("%1 találat").arg(haystack.count(wanted)));
    return true;
}

namespace help {

QString chapterOf(const QString &windowName)
{
    // Maps top-level window object names to chapter headings; an unlisted name gives an empty
    // string, which open treats as no chapter.
    static const QHash<QString, QString> chapters = {
        {QStringLiteral("fomenu"), QStringLiteral("Első indítás")},
        {QStringLiteral("regisztracio1"), QStringLiteral("Első indítás")},
        {QStringLiteral("fforaktar"), QStringLiteral("Cikkek")},
        {QStringLiteral("fcikkimp"), QStringLiteral("Cikkek")},
        {QStringLiteral("fugyfelek"), QStringLiteral("Vevők")},
        {QStringLiteral("bevelaimp"), QStringLiteral("Vevők")},
        {QStringLiteral("eladasok"), QStringLiteral("Számla kiállítása")},
        {QStringLiteral("szamlaimp1"), QStringLiteral("Számla kiállítása")},
        {QStringLiteral("eladasok_deviza"), QStringLiteral("Devizás számlák")},
        {QStringLiteral("szamlaimp1_deviza"), QStringLiteral("Devizás számlák")},
        {QStringLiteral("nav_export"), QStringLiteral("Adóhatósági ellenőrzési adatszolgáltatás")},
        {QStringLiteral("online_lista"), QStringLiteral("Online számlaadat-szolgáltatás")},
        {QStringLiteral("online_beallitas"), QStringLiteral("Online számlaadat-szolgáltatás")},
        {QStringLiteral("mentes"), QStringLiteral("Adatmentés")},
        {QStringLiteral("fvisszatoltes"), QStringLiteral("Adatmentés")},
        {QStringLiteral("forakkarton"), QStringLiteral("Listák")},
    };
    return chapters.value(windowName);
}

HelpWindow *open(QWidget *over)
{
    // A running modal dialog becomes the owner, so the guide is its child; otherwise the owner is
    // the window of the widget that asked, or the active window.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = over ? over->window() : QApplication::activeWindow();
    if (auto *helpWindow = qobject_cast<HelpWindow *>(owner))
        return helpWindow; // F1 inside the guide itself
    // At most one guide per owner: an existing direct child is reused.
    HelpWindow *window = owner ? owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!window)
        window = new HelpWindow(owner);
    window->show(); // laid out at its size first, so that the chapter comes to the top
    const QString chapter = over ? chapterOf(over->window()->objectName()) : QString();
    if (!chapter.isEmpty())
        window->showChapter(chapter);
    window->raise();
    window->activateWindow();
    return window;
}

namespace {

// Sees F1 before any window does; the main window's menu entry carries the same key.
class F1Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a bare F1 opens the guide; with modifiers, the key goes on as usual.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                open(widget);
                // Returning true ends the key press here, so the watched object does not receive
                // it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installF1()
{
    // The QPointer lets a later call see whether the filter still exists, so the filter is
    // installed only once while it lives.
    static QPointer<F1Filter> filter;
    if (!filter) {
        filter = new F1Filter(qApp);
        qApp->installEventFilter(filter);
    }
}

void addMenu(QMenuBar *bar, QWidget *window)
{
    QMenu *menu = bar->addMenu(QStringLiteral("Súgó"));
    menu->setObjectName(QStringLiteral("sugoMenu"));
    QAction *guide = menu->addAction(QStringLiteral("Felhasználói kézikönyv"));
    guide->setObjectName(QStringLiteral("sugoKezikonyv"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    // The shortcut works only while this window is active.
    guide->setShortcutContext(Qt::WindowShortcut);
    // With the window as context, the connection ends when the window is deleted.
    QObject::connect(guide, &QAction::triggered, window, [window] { open(window); });
}

} // namespace help
