#pragma once

#include "data/SqlTable.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVector>

struct AppContext;

// "Színek beállítása": the nine screen colours in three groups. Each colour has a ">"
// button that opens the colour dialog and a box that shows the colour and its text form
// (a standard name, "$00BBGGRR" or a decimal number), which may also be typed.
class Tszinbeallitas : public QDialog {
    Q_OBJECT
public:
    explicit Tszinbeallitas(AppContext &context, QWidget *parent = nullptr);

    SqlTable tszinek;
    QVector<QLineEdit *> boxes;          // SZIN01 ... SZIN09
    QVector<QPushButton *> chooseButtons; // the ">" beside each box
    QPushButton *mentes = nullptr;        // "Mentés és kilépés"
    QPushButton *kilepes = nullptr;       // "Kilépés érvényesités nélkül"
    QPushButton *alapertelmezes = nullptr; // "Alapértelmezés beállítása, és kilépés"

    // The colour dialog for box i; a dialog closed without a choice changes nothing.
    void chooseColour(int index);
    // Converts all nine boxes first: a text that is not a colour is named in a message
    // and nothing changes; otherwise the colours are stored, kept in memory, and the
    // window closes.
    void saveAndClose();
    void defaultsAndClose();

    // The group and label of colour i, as the window shows them.
    static QString colourTitle(int index);

private:
    void buildLayout();
    void showColour(int index, const QColor &colour);
    void paintBox(QLineEdit *box, const QColor &colour);
    void run(const std::function<void()> &command);

    AppContext &m_context;
};
