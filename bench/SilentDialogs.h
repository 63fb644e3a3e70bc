#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QPrinter>

#include <cstdio>

// The dialog service of the benchmarks: questions are answered "no", nothing is shown,
// and a message (which a benchmark should never cause) goes to the error output.
class SilentDialogs : public Dialogs {
public:
    void message(QWidget *, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(QWidget *, const QString &) override { return false; }
    int showModal(QDialog *) override { return 0; }
    std::optional<QDate> pickDate(QWidget *, const QDate &) override { return std::nullopt; }
    QString openFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFile(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString chooseDirectory(QWidget *, const QString &, const QString &) override { return {}; }
    std::optional<QColor> chooseColour(QWidget *, const QColor &) override { return std::nullopt; }
    bool choosePrinter(QWidget *, QPrinter &) override { return false; }
};
