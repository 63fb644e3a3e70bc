#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The user's guide ("Súgó"): the Markdown guide built into the program, with its table of
// contents made from the headings and a search that ignores case and accents ("storno"
// finds "stornó"). Opened by F1 from any window of the program and from the main window's
// "Súgó" menu; it is not modal, so the user can read it beside the window they work in.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    QTreeWidget *contents = nullptr;   // "Tartalom"
    QTextBrowser *text = nullptr;
    QLineEdit *searchBox = nullptr;
    QPushButton *findButton = nullptr; // "Keresés"
    QLabel *searchResult = nullptr;

    // Shows the chapter whose heading begins with `heading` (case-insensitive); false when
    // there is none, and the guide stays where it was.
    bool showChapter(const QString &heading);
    // Selects the next place of the search box's text after the current one, wrapping to
    // the beginning; tells the number of places found. False when there is none.
    bool findNext();
    // The number of places of a text in the guide, ignoring case and accents.
    int countOf(const QString &needle) const;

private:
    void loadGuide();
    void fitPictures();
    void buildContents();
    void goTo(int position);
    QString foldedText() const;
};

namespace help {

// The chapter a window's help begins at, by the window's component name ("szamlaimp1" →
// "Számla kiállítása"); empty: the guide's beginning.
QString chapterOf(const QString &windowName);

// Opens the guide (or raises the one open) over `over`, at the chapter of the window's
// name. A guide opened over a modal window belongs to it, so that it can be used while
// that window waits for its answer.
HelpWindow *open(QWidget *over);

// F1 anywhere in the program opens the guide at the chapter of the window it was pressed in.
void installF1();

// The main window's "Súgó" menu: the guide (F1).
void addMenu(QMenuBar *bar, QWidget *window);

} // namespace help
