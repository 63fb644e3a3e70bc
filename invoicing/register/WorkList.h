#pragma once

#include "invoicing/InvoiceKind.h"

class Database;
class Dataset;
class DbfTable;

// The invoice editors' work list "mktetwork.dbf": the working copy of one invoice's lines.
// The register fills it before an editor opens and writes it back after the editor was
// accepted.
namespace worklist {

// The VAT case of a line (a vatcase code, empty when none): the line tables' column and the
// work list's field.
inline const QString kLineCaseColumn = QStringLiteral("afa_eset");
inline const QString kWorkCaseField = QStringLiteral("AFAESET");

// Rows the work list holds at least while an invoice is edited.
inline constexpr int kRows = 80;

// Points `work` at "mktetwork.dbf" in the working directory (created when missing) and
// opens it; a damaged or empty file is made anew, and true is returned then.
bool open(DbfTable &work, const QString &workDir);

// What the user is told once when the work list was made anew.
inline const QString kRemadeText = QStringLiteral(
    "A számlatételek munkafájlja („mktetwork.dbf”) sérült vagy üres volt, ezért a program újra létrehozta.\n"
    "A tárolt számlák tételei az adatbázisban vannak, nem vesztek el.");

// Fills the work list from the stored lines of the header's current invoice: the file is
// emptied, every line of `lines` (the line table, showing that invoice's lines) becomes a
// row with KOD, NEV, ITJ, AVKOD, SORSZAM, CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET, AFA
// rounded to a whole number, the VAT case (afa_eset into AFAESET) and DATUM of the header; rows carrying only the header's KOD
// are appended up to 80 rows. With `avkodFromHeader` every row gets the header's AVKOD.
// The work list is left open on its first row.
void tetelbeolv(const Dataset &header, const Dataset &lines, DbfTable &work, bool avkodFromHeader = false);

// Multiplies the quantity of every row by -1 (storno), padding rows included.
void negateQuantities(DbfTable &work);

// Replaces the stored lines of the header's current invoice by the rows of the work list:
// one DELETE of the invoice's lines, then one stored line per row with NEV, ITJ, AFA,
// CIKKSZAM, EGYSEGAR, MEGYSEG, KESZLET and the VAT case (AFAESET into afa_eset) from the row and KOD, AVKOD, DATUM from the header.
// Does not commit: the caller runs it inside the Transaction that also saves the header,
// so that the invoice is stored whole or not at all. Returns the number of lines stored.
int tetelki(Database &db, const InvoiceKind &kind, const Dataset &header, DbfTable &work);

} // namespace worklist
