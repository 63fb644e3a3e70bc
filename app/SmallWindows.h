#pragma once

#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QWidget>

// Splash window shown while the long-lived windows are created.
class Tcimlap : public QWidget {
    Q_OBJECT
public:
    explicit Tcimlap(const QString &workDir, QWidget *parent = nullptr);
    QLabel *picture() const { return m_picture; }

private:
    QLabel *m_picture;
};

// About window.
class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(QWidget *parent = nullptr);
};

// Progress window of long loops: a label telling what is being done and a bar.
class Tdolgozom : public QWidget {
    Q_OBJECT
public:
    explicit Tdolgozom(QWidget *parent = nullptr);

    void start(int minimum, int maximum);  // shows the window without modality
    void step(int position, const QString &text);
    void finish();

    QLabel *mitcsinalok;
    QScrollBar *hol_tartok;
};
