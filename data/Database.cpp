/*
 * Wraps the SQLite C API in three cooperating types. Database owns the single connection, opens
 * it, and hands out Statements. Statement owns one prepared statement, binds parameters and reads
 * columns. Transaction brackets work between BEGIN IMMEDIATE and COMMIT, and rolls back in its
 * destructor. Every SQLite failure goes through Database::raise, which turns the primary result
 * code into a Hungarian message naming the file. open registers the FOLDED collation and
 * ascii_contains on each new connection, so SQL using them works only after open.
 */
#include "data/Database.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Case-insensitive comparison that folds every Unicode letter, not only ASCII.
int foldedCollation(void *, int lenA, const void *a, int lenB, const void *b)
{
    // Both sides are case-folded before compare, whose negative, zero or positive result is what
    // SQLite expects from a collation.
    const QString sa = QString::fromUtf8(static_cast<const char *>(a), lenA).toCaseFolded();
    const QString sb = QString::fromUtf8(static_cast<const char *>(b), lenB).toCaseFolded();
    return sa.compare(sb);
}

// ascii_contains(value, word): 1 when the word occurs in the value with only the letters
// a-z compared regardless of case, the narrowing rule of the lists (Dataset::containsWord).
// UTF-8 bytes of other characters never fall in A-Z or a-z, so comparing bytes is exact.
void asciiContains(sqlite3_context *context, int, sqlite3_value **argv)
{
    // A NULL in either argument gives a NULL result, not 0.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Uppercases only a-z and leaves every other byte unchanged, so non-ASCII bytes must match
    // exactly.
    const auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
    // Text is read before its byte count so the length matches the text pointer.
    const auto *word = sqlite3_value_text(argv[1]);
    const int wordLength = sqlite3_value_bytes(argv[1]);
    const auto *value = sqlite3_value_text(argv[0]);
    const int valueLength = sqlite3_value_bytes(argv[0]);
    // An empty word matches every non-NULL value.
    if (wordLength == 0) {
        sqlite3_result_int(context, 1);
        return;
    }
    // Only where the first character matches is the rest compared. A letter matches its
    // other case too: setting bit 0x20 turns exactly 'X' and 'x' into 'x'.
    const unsigned char first = word[0];
    // OR-ing 0x20 lands in a-z only for A-Z and a-z; '@' (0x40) becomes '`' (0x60) and '[' becomes
    // '{', so both count as non-letters.
    const bool letter = (first | 0x20) >= 'a' && (first | 0x20) <= 'z';
    const unsigned char wanted = letter ? first | 0x20 : first;
    const unsigned char mask = letter ? 0x20 : 0;
    // Negative when the word is longer than the value: for value "ab" and word "abc" this is -1,
    // so the loop never runs and the result is 0.
    const int lastStart = valueLength - wordLength;
    for (int start = 0; start <= lastStart; ++start) {
        // For word "Kft", wanted is 'k' and mask is 0x20; a value byte 'K' (0x4B) | 0x20 gives 'k'
        // and passes.
        if ((value[start] | mask) != wanted)
            continue;
        int i = 1;
        // Stays in bounds: start + i < start + wordLength <= valueLength.
        while (i < wordLength && fold(value[start + i]) == fold(word[i]))
            ++i;
        if (i == wordLength) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

} // namespace

QString Database::errorText(int rc, const QString &detail, const QString &fileName)
{
    // Masking keeps the primary code, so an extended code such as SQLITE_BUSY_SNAPSHOT still maps
    // to the SQLITE_BUSY text.
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("Az adatbázisfájl („%1”) csak olvasható, a változás nem került mentésre.").arg(fileName);
    case SQLITE_NOTADB:
        return QStringLiteral("A(z) „%1” fájl nem adatbázisfájl, vagy sérült.").arg(fileName);
    case SQLITE_CORRUPT:
        return QStringLiteral("A(z) „%1” adatbázisfájl sérült.").arg(fileName);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Az adatbázisfájlt („%1”) egy másik program használja (például a program egy másik "
                              "példánya). Zárja be azt a programot, majd próbálja újra.").arg(fileName);
    case SQLITE_CANTOPEN:
        return QStringLiteral("Az adatbázisfájl („%1”) nem nyitható meg.").arg(fileName);
    case SQLITE_FULL:
        return QStringLiteral("Betelt a lemez, az adatbázisfájl („%1”) nem írható.").arg(fileName);
    case SQLITE_IOERR:
        return QStringLiteral("Írási vagy olvasási hiba az adatbázisfájlban („%1”).").arg(fileName);
    default:
        // Unlisted codes keep SQLite's own message as the detail.
        return QStringLiteral("Adatbázis-hiba („%1”): %2").arg(fileName, detail);
    }
}

void Database::raise(int rc, const QString &detail, const QString &fileName)
{
    const int primary = rc & 0xff;
    // Busy and locked get their own exception type, so callers can tell "another program holds the
    // file" apart from a bad file.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbInUse(errorText(rc, detail, fileName));
    throw UserError(errorText(rc, detail, fileName));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3 *db, const QString &sql, const QString &fileName)
    : m_db(db), m_fileName(fileName)
{
    const QByteArray text = sql.toUtf8();
    // Only the first SQL statement in the text is compiled; multi-statement text belongs in
    // execScript.
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

Statement::~Statement()
{
    // Finalizing a null handle is a no-op, which covers moved-from statements.
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_fileName(other.m_fileName)
{
    // The moved-from object keeps m_db but no statement, so its destructor releases nothing.
    other.m_stmt = nullptr;
}

void Statement::fail(int rc) const
{
    Database::raise(rc, QString::fromUtf8(sqlite3_errmsg(m_db)), m_fileName);
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    // Invalid and null QVariants both bind SQL NULL.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            // Booleans are stored as the integers 0 and 1.
            rc = sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because this local array dies at the
            // end of the case.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Any other type, such as QString or a date, is bound as its toString() text in UTF-8.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindText(int index, QByteArrayView utf8)
{
    // a null pointer would bind NULL; an empty text stays an empty text
    const int rc = sqlite3_bind_text64(m_stmt, index, utf8.data() ? utf8.data() : "", sqlite3_uint64(utf8.size()),
                                       SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindDouble(int index, double value)
{
    if (const int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindAll(const QVariantList &values)
{
    // Positions are 1-based, so values.at(0) binds ?1.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resets before throwing so the statement is not left mid-run; fail never returns, so control
    // never falls off the end.
    sqlite3_reset(m_stmt);
    fail(rc);
}

void Statement::reset()
{
    // Also clears every binding back to NULL, unlike rewind, which keeps them.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::rewind()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(m_stmt); }
bool Statement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
int Statement::columnType(int column) const { return sqlite3_column_type(m_stmt, column); }
qint64 Statement::columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
double Statement::columnDouble(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Statement::columnText(int column) const
{
    // A NULL column gives a null pointer and zero bytes, which becomes an empty QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::columnBytes(int column) const
{
    // Blob before byte count, as for text; an empty or NULL blob yields an empty QByteArray.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

// ---------------------------------------------------------------- Database

Database::~Database()
{
    close();
}

void Database::open(const QString &path, OpenMode mode)
{
    // Opening again first drops any connection already held.
    close();
    m_path = path;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX; // one connection, used by one thread
    if (mode == OpenMode::CreateFile)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The message is read before close, because close frees the handle that holds it.
        const QString detail = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        close();
        raise(rc, detail, fileName());
    }
    // Extended codes are turned off, so plain primary codes come back.
    sqlite3_extended_result_codes(m_db, 0);
    // Waits up to 2000 ms for another connection's lock before SQLITE_BUSY, which raise reports as
    // DbInUse.
    sqlite3_busy_timeout(m_db, 2000);
    sqlite3_create_collation(m_db, "FOLDED", SQLITE_UTF8, nullptr, foldedCollation);
    // Deterministic holds because the function reads nothing but its two arguments.
    sqlite3_create_function(m_db, "ascii_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                            asciiContains, nullptr, nullptr);
}

void Database::close()
{
    if (m_db) {
        // With close_v2, statements still alive keep the connection until they are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QString Database::fileName() const
{
    // Only the last path component, for messages.
    return QFileInfo(m_path).fileName();
}

bool Database::isReadOnly() const
{
    if (!m_db)
        return true;
    // Returns 1 only when the "main" database is read-only.
    if (sqlite3_db_readonly(m_db, "main") == 1)
        return true;
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file with mode 0444 counts as read-only even for root, who could still write it.
    return (QFile::permissions(m_path) & writeBits) == 0;
}

Statement Database::prepare(const QString &sql) const
{
    if (!m_db)
        throw UserError(QStringLiteral("Az adatbázis nincs megnyitva."));
    // The file name travels with the statement so its errors name the file.
    return Statement(m_db, sql, fileName());
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    // Rows are stepped through and discarded; sqlite3_changes then counts the rows changed by the
    // last INSERT, UPDATE or DELETE, e.g. 3 for an UPDATE touching three rows.
    while (stmt.step()) {
    }
    return sqlite3_changes(m_db);
}

void Database::execScript(const QString &sql)
{
    if (!m_db)
        throw UserError(QStringLiteral("Az adatbázis nincs megnyitva."));
    char *error = nullptr;
    // Unlike prepare, sqlite3_exec runs every statement in the text; SQLite allocates the error
    // message, which is copied and then freed.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        raise(rc, detail, fileName());
    }
}

QVariant Database::scalar(const QString &sql, const QVariantList &params) const
{
    Statement stmt = prepare(sql);
    stmt.bindAll(params);
    // No row or a NULL first value gives an invalid QVariant, whose toLongLong() is 0.
    if (!stmt.step() || stmt.isNull(0))
        return {};
    switch (stmt.columnType(0)) {
    case SQLITE_INTEGER:
        return stmt.columnInt64(0);
    case SQLITE_FLOAT:
        return stmt.columnDouble(0);
    default:
        // Text and blob values are both returned as text.
        return stmt.columnText(0);
    }
}

QStringList Database::tableNames() const
{
    QStringList names;
    Statement stmt = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (stmt.step())
        names << stmt.columnText(0);
    return names;
}

bool Database::hasTable(const QString &table) const
{
    // NOCASE folds ASCII only: "MSZKIFEJ" finds "mszkifej".
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {table}).toLongLong() > 0;
}

qint64 Database::lastInsertRowId() const
{
    // Rowid of the last successful insert on this connection, 0 if none.
    return sqlite3_last_insert_rowid(m_db);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database &db) : m_db(db)
{
    // IMMEDIATE takes the write lock at once, so a conflict surfaces here, after the busy timeout,
    // rather than midway through the work.
    m_db.execScript(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    // Any path that did not reach a successful commit rolls back, including an exception thrown
    // during the work.
    if (!m_done) {
        try {
            m_db.execScript(QStringLiteral("ROLLBACK"));
        } catch (const UserError &) {
            // Nothing more can be done while unwinding; SQLite rolls back on close anyway.
        }
    }
}

void Transaction::commit()
{
    m_db.execScript(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds; if COMMIT throws, the destructor still tries ROLLBACK.
    m_done = true;
}
