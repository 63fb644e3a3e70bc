#include "data/SqlTable.h"

#include <QStringList>

#include <algorithm>
#include <span>
#include <sqlite3.h>

namespace {
constexpr int kBatch = 64;
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqlTable::SqlTable(Database &db, const QString &table, QObject *parent)
    : Dataset(parent), m_db(db), m_table(table)
{
    setObjectName(table);
}

SqlTable::~SqlTable() = default;

QString SqlTable::quotedTable() const { return quoteIdentifier(m_table); }
QString SqlTable::quotedColumn(int field) const { return quoteIdentifier(m_columns.at(field).name); }

QVector<FieldDef> SqlTable::openStorage()
{
    m_columns.clear();
    m_textAffinity.clear();
    Statement info = m_db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quotedTable()));
    while (info.step()) {
        const FieldDef def = storage::fieldFromDeclaredType(info.columnText(1), info.columnText(2));
        m_columns.append(def);
        // SQLite stores every value of such a column as text (the rules of column affinity).
        const QString type = info.columnText(2).toUpper();
        m_textAffinity.append(def.kind == FieldKind::Text && !type.contains(QLatin1String("INT"))
                              && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                                  || type.contains(QLatin1String("TEXT"))));
    }
    if (m_columns.isEmpty())
        throw UserError(QStringLiteral("Az adatbázisból („%1”) hiányzik a(z) „%2” tábla.").arg(m_db.fileName(), m_table));
    QStringList names;
    for (int i = 0; i < m_columns.size(); ++i)
        names << quotedColumn(i);
    m_selectRow = std::make_unique<Statement>(m_db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1Char(',')), quotedTable())));
    const QString marks = QStringLiteral("?,").repeated(kBatch - 1) + QLatin1Char('?');
    m_selectBatch = std::make_unique<Statement>(m_db.prepare(QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid IN (%3)")
                                                                 .arg(names.join(QLatin1Char(',')), quotedTable(), marks)));
    return m_columns;
}

void SqlTable::closeStorage()
{
    m_selectRow.reset();
    m_selectBatch.reset();
}

QString SqlTable::whereClause(const Selection &selection, QVariantList &params) const
{
    QStringList where;
    for (const Condition &condition : selection.conditions) {
        const QString column = quotedColumn(condition.field);
        const QVariant stored = storage::toStored(m_columns.at(condition.field), condition.value);
        if (stored.isNull()) {
            where << QStringLiteral("0");
        } else if (stored.toString().isEmpty()) {
            where << QStringLiteral("(%1 = '' OR %1 IS NULL)").arg(column);
        } else {
            where << QStringLiteral("%1 = ?").arg(column);
            params << stored;
        }
    }
    if (selection.narrowing) {
        // The narrowing rule in SQL (ascii_contains is registered on the connection).
        where << QStringLiteral("ascii_contains(%1, ?)").arg(quotedColumn(selection.narrowing->field));
        params << selection.narrowing->word;
    }
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

std::vector<qint64> SqlTable::selectKeys(const Selection &selection)
{
    QVariantList params;
    const QString where = whereClause(selection, params);
    if (where.isEmpty() && selection.orderFields.isEmpty())
        return allKeysInStoredOrder();

    // A narrowed list keeps few rows: sorting them beats visiting every row in index order.
    const QString unindexed = selection.narrowing ? QStringLiteral("+") : QString();
    QStringList order;
    for (int field : selection.orderFields)
        order << unindexed + quotedColumn(field);
    order << QStringLiteral("rowid");

    const QString sql = QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3").arg(quotedTable(), where, order.join(QLatin1Char(',')));
    Statement stmt = m_db.prepare(sql);
    stmt.bindAll(params);
    std::vector<qint64> keys;
    while (stmt.step())
        keys.push_back(stmt.columnInt64(0));
    return keys;
}

// Every row identity in ascending order. Without an ORDER BY, SQLite lists them from the
// smallest index (every index holds every row), which reads a fraction of the pages the
// table's own rows fill; they come in that index's order, mostly ascending already.
std::vector<qint64> SqlTable::allKeysInStoredOrder()
{
    Statement stmt = m_db.prepare(QStringLiteral("SELECT rowid FROM %1").arg(quotedTable()));
    std::vector<qint64> keys;
    while (stmt.step())
        keys.push_back(stmt.columnInt64(0));
    if (!std::is_sorted(keys.begin(), keys.end()))
        std::sort(keys.begin(), keys.end());
    return keys;
}

namespace {

// For every character, the characters that fold into it, in ascending order. One flat
// array grouped by the folded character (a counting sort), so that building it at the first
// search costs a pass over the characters and two allocations.
class FoldClasses {
public:
    FoldClasses() : m_start(0x10001, 0)
    {
        std::vector<char16_t> folded(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            folded[u] = char16_t(QChar::toCaseFolded(u));
            ++m_start[folded[u] + 1];
        }
        for (size_t c = 1; c < m_start.size(); ++c)
            m_start[c] += m_start[c - 1];
        m_members.resize(size_t(m_start.back()));
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (!QChar::isSurrogate(u))
                m_members[size_t(next[folded[u]]++)] = char16_t(u);
        }
    }
    std::span<const char16_t> of(char16_t folded) const
    {
        return std::span<const char16_t>(m_members).subspan(size_t(m_start[folded]),
                                                            size_t(m_start[folded + 1] - m_start[folded]));
    }

private:
    std::vector<int> m_start; // where each folded character's members begin
    std::vector<char16_t> m_members;
};

std::span<const char16_t> foldClass(QChar folded)
{
    static const FoldClasses classes;
    return classes.of(folded.unicode());
}

// Where a walk goes on after a text whose beginning does not fold into the searched one.
struct NextStep {
    enum Kind { NextRow, SeekFrom, Nothing } kind;
    QString from;
};

// The smallest text above `candidate` whose beginning can still fold into `folded`: the
// last position that can take a greater character of its class gets it, the following
// positions the least of theirs.
NextStep nextBeginning(const QString &candidate, const QString &folded)
{
    int mismatch = 0;
    while (mismatch < folded.size() && mismatch < candidate.size()
           && candidate.at(mismatch).toCaseFolded() == folded.at(mismatch) && !candidate.at(mismatch).isSurrogate())
        ++mismatch;
    if (mismatch >= candidate.size() || candidate.at(mismatch).isSurrogate())
        return {NextStep::NextRow, {}}; // a shorter or unusual text: the next row may match
    for (int position = mismatch; position >= 0; --position) {
        const std::span<const char16_t> members = foldClass(folded.at(position));
        const char16_t current = candidate.at(position).unicode();
        const auto greater = std::upper_bound(members.begin(), members.end(), current);
        if (greater == members.end())
            continue;
        QString next = candidate.left(position) + QChar(*greater);
        for (int rest = position + 1; rest < folded.size(); ++rest)
            next += QChar(foldClass(folded.at(rest)).front());
        return {NextStep::SeekFrom, next};
    }
    return {NextStep::Nothing, {}};
}

} // namespace

// The rows are walked in the order of the column, as the dataset orders them (SQLite orders
// text by code point), from the smallest text that folds into the searched beginning. A row
// whose beginning does not fold into it sends the walk on to the next text that can, so only
// a few index entries are read whatever the size of the table. Folding maps every character
// to one character, which makes these bounds exact.
std::optional<qint64> SqlTable::seekFolded(const Selection &selection, int field, const QString &foldedText)
{
    if (!m_textAffinity.value(field))
        return std::nullopt;
    QString from;
    for (QChar c : foldedText) {
        if (c.isSurrogate() || foldClass(c).empty())
            return std::nullopt;
        from += QChar(foldClass(c).front());
    }
    QVariantList params;
    QString where = whereClause(selection, params);
    where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + quotedColumn(field)
             + QStringLiteral(" >= ?");
    const int fromIndex = int(params.size()) + 1;
    params << from;
    Statement stmt = m_db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2%3 ORDER BY %1, rowid")
                                      .arg(quotedColumn(field), quotedTable(), where));
    stmt.bindAll(params);
    while (stmt.step()) {
        if (stmt.columnType(1) != SQLITE_TEXT)
            return -1; // blobs sort after every text
        const QString candidate = stmt.columnText(1);
        if (candidate.toCaseFolded().startsWith(foldedText))
            return stmt.columnInt64(0);
        const NextStep next = nextBeginning(candidate, foldedText);
        if (next.kind == NextStep::Nothing)
            return -1;
        if (next.kind == NextStep::SeekFrom) {
            stmt.reset();
            stmt.bindAll(params);
            stmt.bind(fromIndex, next.from);
        }
    }
    return -1;
}

QVariant SqlTable::columnValue(const Statement &stmt, int column, const FieldDef &field) const
{
    QVariant raw;
    switch (stmt.columnType(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        raw = stmt.columnInt64(column);
        break;
    case SQLITE_FLOAT:
        raw = stmt.columnDouble(column);
        break;
    case SQLITE_BLOB:
        raw = stmt.columnBytes(column);
        break;
    default:
        if (field.kind == FieldKind::Blob)
            raw = stmt.columnBytes(column);
        else
            raw = stmt.columnText(column);
        break;
    }
    return storage::fromStored(field, raw);
}

Row SqlTable::readRow(qint64 key)
{
    Row row(m_columns.size());
    m_selectRow->reset();
    m_selectRow->bind(1, key);
    if (m_selectRow->step()) {
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = columnValue(*m_selectRow, i, m_columns.at(i));
    }
    m_selectRow->reset();
    return row;
}

QVector<Row> SqlTable::readRows(const std::vector<qint64> &keys)
{
    // One statement for up to kBatch rows: every statement outside a transaction locks and
    // checks the file anew. Unused places repeat the last key (IN ignores repeats).
    if (keys.size() < 2 || int(keys.size()) > kBatch)
        return Dataset::readRows(keys);
    m_selectBatch->reset();
    for (int i = 0; i < kBatch; ++i)
        m_selectBatch->bind(i + 1, keys.at(std::min(size_t(i), keys.size() - 1)));
    QHash<qint64, Row> byKey;
    while (m_selectBatch->step()) {
        Row row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = columnValue(*m_selectBatch, i + 1, m_columns.at(i));
        byKey.insert(m_selectBatch->columnInt64(0), row);
    }
    m_selectBatch->reset();
    QVector<Row> rows;
    rows.reserve(qsizetype(keys.size()));
    for (qint64 key : keys)
        rows.append(byKey.value(key, Row(m_columns.size())));
    return rows;
}

qint64 SqlTable::insertRow(const Row &row)
{
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (int i = 0; i < m_columns.size() && i < row.size(); ++i) {
        const QVariant stored = storage::toStored(m_columns.at(i), row.at(i));
        if (stored.isNull())
            continue;
        columns << quotedColumn(i);
        marks << QStringLiteral("?");
        params << stored;
    }
    if (columns.isEmpty()) {
        m_db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable()));
    } else {
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quotedTable(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  params);
    }
    return m_db.lastInsertRowId();
}

void SqlTable::updateRow(qint64 key, const Row &row, const QVector<bool> &changed)
{
    QStringList assignments;
    QVariantList params;
    for (int i = 0; i < m_columns.size() && i < row.size(); ++i) {
        if (!changed.value(i))
            continue;
        assignments << quotedColumn(i) + QStringLiteral(" = ?");
        params << storage::toStored(m_columns.at(i), row.at(i));
    }
    if (assignments.isEmpty())
        return;
    params << key;
    m_db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quotedTable(), assignments.join(QLatin1Char(','))),
              params);
}

void SqlTable::deleteRow(qint64 key)
{
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedTable()), {key});
}

QVector<QVariant> SqlTable::readColumn(int field, const std::vector<qint64> &keys)
{
    if (keys.size() < 512)
        return Dataset::readColumn(field, keys);
    QHash<qint64, QVariant> byKey;
    byKey.reserve(qsizetype(keys.size()));
    Statement stmt = m_db.prepare(QStringLiteral("SELECT rowid, %1 FROM %2").arg(quotedColumn(field), quotedTable()));
    while (stmt.step())
        byKey.insert(stmt.columnInt64(0), columnValue(stmt, 1, m_columns.at(field)));
    QVector<QVariant> values;
    values.reserve(qsizetype(keys.size()));
    for (qint64 key : keys)
        values.append(byKey.value(key));
    return values;
}
