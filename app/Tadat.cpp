/*
 * Builds the data module: 19 table components on the shared connection, all parented to the module
 * and none of them opened. Each one gets an object name derived from its table name, and four of
 * those names are then replaced by hand.
 */
#include "app/Tadat.h"

// Members are initialised in their declaration order in the header, and that order matches this
// list.
Tadat::Tadat(Database &db, QObject *parent)
    : QObject(parent),
      tsystem(db, QStringLiteral("system"), this),
      tptabla(db, QStringLiteral("ptabla"), this),
      tszinek(db, QStringLiteral("szinek"), this),
      thang(db, QStringLiteral("hang"), this),
      tcikktorzs(db, QStringLiteral("cikktorzs"), this),
      tugyfelek(db, QStringLiteral("ugyfelek"), this),
      tvarosok(db, QStringLiteral("varosok"), this),
      titjsztj(db, QStringLiteral("itjsztj"), this),
      tnaptar(db, QStringLiteral("naptar1"), this),
      tmszkifej(db, QStringLiteral("mszkifej"), this),
      tmktet(db, QStringLiteral("mktet"), this),
      tmszkifej_deviza(db, QStringLiteral("mszkifej_deviza"), this),
      tmktet_deviza(db, QStringLiteral("mktet_deviza"), this),
      tmktetwork(db, QStringLiteral("mktet_work"), this),
      tmktet_devizawork(db, QStringLiteral("mktet_deviza_work"), this),
      tkulbefej(db, QStringLiteral("kulbefej"), this),
      tkbtet(db, QStringLiteral("kbtet"), this),
      tkbtetwork(db, QStringLiteral("kbtet_work"), this),
      tforg100(db, QStringLiteral("forg100"), this)
{
    setObjectName(QStringLiteral("adat"));
    // Names each component 't' plus its table name. Assuming tableName() returns the constructor's
    // name, "ugyfelek" becomes "tugyfelek".
    for (SqlTable *table : {&tsystem, &tptabla, &tszinek, &thang, &tcikktorzs, &tugyfelek, &tvarosok, &titjsztj,
                            &tnaptar, &tmszkifej, &tmktet, &tmszkifej_deviza, &tmktet_deviza, &tmktetwork,
                            &tmktet_devizawork, &tkulbefej, &tkbtet, &tkbtetwork, &tforg100})
        table->setObjectName(QLatin1Char('t') + table->tableName());
    // These four lines run after the loop, so they overwrite names the loop would have derived,
    // such as "tnaptar1" from "naptar1" or "tmktet_work" from "mktet_work".
    tnaptar.setObjectName(QStringLiteral("tnaptar"));
    tmktetwork.setObjectName(QStringLiteral("tmktetwork"));
    tmktet_devizawork.setObjectName(QStringLiteral("tmktet_devizawork"));
    tkbtetwork.setObjectName(QStringLiteral("tkbtetwork"));
}
