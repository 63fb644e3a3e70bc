#pragma once

#include "invoicing/InvoiceKind.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

struct AppContext;
class DbfTable;
class SqlTable;

// What an invoice editor works on while it is open. The register owns all of it: the
// header row stays in its header table in insert or edit state, the lines are in the
// open work list, and `uzemmod` tells the register afterwards whether the editor was
// cancelled ("xxx") or accepted.
struct InvoiceSession {
    const InvoiceKind &kind;
    SqlTable &header;
    DbfTable &workList;
    QString &uzemmod;
};

// Creates the editor window of one operation of a register.
using InvoiceEditorFactory =
    std::function<std::unique_ptr<QDialog>(AppContext &context, InvoiceSession &session, QWidget *parent)>;
