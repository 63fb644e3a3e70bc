#pragma once

#include <QString>

#include <functional>

struct AppContext;
class Database;
class QWidget;

// The commands that change many rows at once: emptying the documents or the masters when
// the program goes into service after a trial, and filling the customers' street-name
// field from their one-line address. Each runs in one transaction: an error leaves every
// table as it was.
namespace maintenance {

inline const QString kDeleteDocumentsQuestion = QStringLiteral(
    " Valóban törli a bizonylatokat ?\nHa ezt a pontot futtatja, véglegesen törlődnek a bizonylatai.\n \n"
    "Csak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott.");
inline const QString kDeleteMastersQuestion = QStringLiteral(
    " Valóban tőrli a cikk és ügyféltörzset ?\nHa ezt a pontot futtatja, véglegesen törlődnek az adatok.\n \n"
    "Csak akkor válassza a YES gombot, ha eddig csak TESZTADATOKKAL dolgozott.");
inline const QString kFillStreetNamesQuestion = QStringLiteral(
    " Valóban valóban felülírja a A NAV export által megkövetelt\r cimnév adatmezőt a teljes cím adatmező tartalmával  ?");
inline const QString kDeletionDone = QStringLiteral("A törlés befejeződött.");
inline const QString kFillDone = QStringLiteral(" A címmezők feltöltése befejeződött.");

// Deletes every invoice, domestic and foreign-currency, with their lines and their online
// reporting state.
void deleteDocuments(Database &db);
// Deletes every item and every customer; invoices keep the codes they hold.
void deleteMasters(Database &db);

// Progress of a long loop: rows done so far, all rows, the text to show.
using Progress = std::function<void(int done, int total, const QString &text)>;
// Sets every customer's r_cimnev to its CIM (cut to the column's length). Returns the rows.
int fillStreetNames(Database &db, const Progress &progress);

// The menu commands: the question, the work on Yes, the final message. The progress
// window is shown by `progress` and hidden by `finished`, also when the fill fails.
void deleteDocumentsCommand(AppContext &context, QWidget *parent);
void deleteMastersCommand(AppContext &context, QWidget *parent);
void fillStreetNamesCommand(AppContext &context, QWidget *parent, const Progress &progress,
                            const std::function<void()> &finished);

} // namespace maintenance
