#pragma once

#include "data/UserError.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Parameters are always bound, never pasted into the SQL text.
class Statement {
public:
    Statement(sqlite3 *db, const QString &sql, const QString &fileName);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    void bind(int index, const QVariant &value);   // 1-based
    // Without a QVariant, for long loops. bindText does not copy: the UTF-8 bytes must stay
    // valid until the next step() or reset().
    void bindText(int index, QByteArrayView utf8);
    void bindDouble(int index, double value);
    void bindNull(int index);
    void bindAll(const QVariantList &values);
    bool step();                                    // true while a row is available
    void reset();
    // Ready to run again with the same parameters bound (for a loop that binds every
    // parameter anew each time).
    void rewind();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 columnInt64(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    QByteArray columnBytes(int column) const;
    int columnType(int column) const;               // SQLITE_INTEGER, SQLITE_TEXT, ...
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    [[noreturn]] void fail(int rc) const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_fileName;
};

// The one connection to the database file.
class Database {
public:
    enum class OpenMode { ExistingFile, CreateFile };

    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void open(const QString &path, OpenMode mode = OpenMode::ExistingFile);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    const QString &filePath() const { return m_path; }
    QString fileName() const;
    sqlite3 *handle() const { return m_db; }

    // True when the file cannot be written: SQLite opened it read-only or its write
    // permission bits are all off (root can write such a file, the user meant otherwise).
    bool isReadOnly() const;

    Statement prepare(const QString &sql) const;
    int exec(const QString &sql, const QVariantList &params = {}); // returns changed row count
    void execScript(const QString &sql);
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const;

    QStringList tableNames() const;
    bool hasTable(const QString &table) const;
    qint64 lastInsertRowId() const;

    // Hungarian text for an SQLite result code, naming the file.
    static QString errorText(int rc, const QString &detail, const QString &fileName);
    // Throws that text: DbInUse while another program holds the file, UserError otherwise.
    [[noreturn]] static void raise(int rc, const QString &detail, const QString &fileName);

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
};

// All or nothing: rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    void commit();

private:
    Database &m_db;
    bool m_done = false;
};
