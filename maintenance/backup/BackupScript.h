#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The backup and restore scripts of the working directory and how the program starts them.
namespace backupscript {

inline const QString kBackupScript = QStringLiteral("mentes.sh");
inline const QString kRestoreScript = QStringLiteral("betoltes.sh");
inline const QString kMessageFile = QStringLiteral("hiba.txt");
inline const QString kBackupDirectory = QStringLiteral("mentes");

// The proposed name of a backup started at `now`: "m", yymmdd, "_", hhmm, "_roru30v".
QString proposedName(const QDateTime &now);

// The arguments of "sh" for a script and a backup name: "./<script>", the name as one
// argument whatever it holds, ">" and "hiba.txt". No shell sees them; the script ignores
// the last two.
QStringList arguments(const QString &script, const QString &name);

struct Outcome {
    bool succeeded = false;
    QString errorText;   // the script's own message when it failed
};

// The environment variable naming the program to the restore script, which has it check the
// unpacked database ("PROGRAM --adatbazis-ellenorzes FILE") before it replaces the current one.
inline const QString kCheckerVariable = QStringLiteral("SZAMLA_ELLENORZO");

// Runs "sh" with the script's arguments in the working directory and waits for its end,
// keeping the windows painted meanwhile. Success is an exit status of 0; otherwise the
// error is the text the script left in hiba.txt, else its error output.
Outcome run(const QString &workDir, const QString &script, const QString &name);

// Copies the scripts into the working directory where they are missing; an existing
// script is never overwritten. Returns the names copied.
QStringList installScripts(const QString &workDir);

} // namespace backupscript
