#pragma once

#include "data/SqlTable.h"

#include <QObject>

// The data module: one table component per table of the database, on the one
// connection, under the component names the tables are known by. None of them is opened:
// every window works on table components of its own.
class Tadat : public QObject {
    Q_OBJECT
public:
    explicit Tadat(Database &db, QObject *parent = nullptr);

    SqlTable tsystem, tptabla, tszinek, thang, tcikktorzs, tugyfelek, tvarosok, titjsztj, tnaptar,
        tmszkifej, tmktet, tmszkifej_deviza, tmktet_deviza,
        // tables of the file that no command opens
        tmktetwork, tmktet_devizawork, tkulbefej, tkbtet, tkbtetwork, tforg100;
};
