#pragma once

#include <QString>
#include <QStringList>

// The printers of the desktop and the current one, by index and name.
class Printer {
public:
    static QStringList printerNames();
    // Index of the current printer in printerNames(), -1 when there is none.
    int currentIndex() const;
    QString currentName() const;
    void setCurrent(const QString &name);

    // The main window's printer line: seven blanks, the index, a blank, the name.
    QString printerLine() const;

private:
    QString m_current; // empty: the desktop's default printer
};
