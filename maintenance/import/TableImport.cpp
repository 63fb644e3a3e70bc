#include "maintenance/import/TableImport.h"

#include "data/DatabaseFile.h"
#include "data/Field.h"
#include "data/SqlTable.h"
#include "maintenance/import/SourceFile.h"
#include "platform/dbf/Cp852.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringList>

namespace earlier {

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return quint8(c) < 0x80; });
}

// A stored text as the edition wrote it. The oldest edition keeps DOS texts in code page
// 852: a field copied unchanged keeps its bytes where they already are UTF-8 text, and is
// read in code page 852 otherwise, so that no accented letter reaches the database as a
// broken byte. The 2.0.0 edition stores UTF-8.
QString sourceText(QByteArrayView bytes, Convert convert, Edition edition)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (convert == Convert::Cp852)
        return cp852::toUnicodeByTable(bytes.toByteArray()); // the published table, without a codec per value
    if (edition == Edition::V200)
        return QString::fromUtf8(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? cp852::toUnicodeByTable(bytes.toByteArray()) : text;
}

QVariant converted(const QVariant &value, Convert convert, Edition edition)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return sourceText(value.toByteArray(), convert, edition);
    switch (convert) {
    case Convert::Rounded:
        return roundHalfEven(value.toDouble());
    case Convert::IntegerText:
        return QString::number(qint64(roundHalfEven(value.toDouble())));
    default:
        return value;
    }
}

// How one field reaches its column. The common pairs are bound straight from the record;
// every other pair goes through the general conversion (QVariant, storage::toStored).
enum class Route {
    Text,   // character field into a text column, copied or from code page 852
    Number, // number field into a floating-point column, copied or rounded
    Date,   // date field into a date column
    Any,
};

Route routeOf(char sourceType, const FieldDef &column, Convert convert)
{
    const bool textColumn = column.kind == FieldKind::Text || column.kind == FieldKind::Memo;
    if (sourceType == 'C' && textColumn && (convert == Convert::Copy || convert == Convert::Cp852))
        return Route::Text;
    if ((sourceType == 'N' || sourceType == 'F') && column.kind == FieldKind::Float
        && (convert == Convert::Copy || convert == Convert::Rounded))
        return Route::Number;
    if (sourceType == 'D' && column.kind == FieldKind::Date && convert == Convert::Copy)
        return Route::Date;
    return Route::Any;
}

QHash<QString, FieldDef> targetColumns(Database &db, const QString &table)
{
    QHash<QString, FieldDef> columns;
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (info.step())
        columns.insert(info.columnText(1).toUpper(), storage::fieldFromDeclaredType(info.columnText(1), info.columnText(2)));
    if (columns.isEmpty())
        throw UserError(QStringLiteral("Az adatbázisból („%1”) hiányzik a(z) „%2” tábla.").arg(db.fileName(), table));
    return columns;
}

// A page cache of at most 32 MB while a conversion runs: with the default 2 MB, a
// transaction of 100,000 rows spills to the file again and again, each time waiting for
// the disk. The former size comes back afterwards.
class LargerPageCache {
public:
    explicit LargerPageCache(Database &db) : m_db(db), m_former(db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
    {
        m_db.execScript(QStringLiteral("PRAGMA cache_size = -32768"));
    }
    ~LargerPageCache()
    {
        try {
            m_db.execScript(QStringLiteral("PRAGMA cache_size = %1").arg(m_former));
        } catch (const UserError &) {
            // only the cache size stays larger
        }
    }

private:
    Database &m_db;
    qint64 m_former;
};

// The plain (not unique) indexes of a table are dropped while its rows are replaced and
// made again from their own definitions afterwards: one sort per index instead of a tree
// insert per row and index. Within the conversion's transaction, so that a failure brings
// them back as they were. Unique indexes stay, so that a duplicate names its record.
class IndexesRebuiltAfter {
public:
    IndexesRebuiltAfter(Database &db, const QString &table) : m_db(db)
    {
        Statement plain = db.prepare(QStringLiteral(
            "SELECT m.name, m.sql FROM pragma_index_list(?) AS l JOIN sqlite_master AS m ON m.name = l.name "
            "WHERE m.type = 'index' AND l.origin = 'c' AND NOT l.\"unique\" AND m.sql IS NOT NULL"));
        plain.bind(1, table);
        QStringList names;
        while (plain.step()) {
            names << plain.columnText(0);
            m_definitions << plain.columnText(1);
        }
        for (const QString &name : std::as_const(names))
            db.exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(name)));
    }
    void create()
    {
        for (const QString &definition : std::as_const(m_definitions))
            m_db.execScript(definition);
    }

private:
    Database &m_db;
    QStringList m_definitions;
};

} // namespace

// One source file with its target: the field positions and column kinds, looked up once.
struct TableImport::Source {
    const TableMapping &mapping;
    std::unique_ptr<SourceFile> file;
    QVector<int> fields;        // source field of each mapping
    QVector<FieldDef> columns;  // target column of each mapping
    QVector<Route> routes;      // how each mapping is bound
    QVector<QByteArray> bound;  // converted texts, kept until the row is written
    int kodField = -1;
    int nameField = -1;
    qint64 rowsNow = 0;
};

TableImport::TableImport(Database &db, const QString &workDir, const ImportEntry &entry)
    : m_db(db), m_entry(entry), m_directory(QDir(workDir).filePath(sourceDirectory(entry.edition)))
{
    m_holder = std::make_unique<SourceFile>(m_directory, holderFile(entry.edition));
    for (const TableMapping &mapping : entry.tables) {
        auto source = std::make_unique<Source>(Source{mapping, nullptr, {}, {}, {}, {}, -1, -1, 0});
        source->file = std::make_unique<SourceFile>(m_directory, mapping.sourceFile, mapping.indexTag);
        const QHash<QString, FieldDef> columns = targetColumns(db, mapping.targetTable);
        for (const FieldMapping &field : mapping.fields) {
            source->fields.append(source->file->requireField(field.source));
            const auto column = columns.constFind(field.target.toUpper());
            if (column == columns.cend())
                throw UserError(QStringLiteral("Az adatbázis „%1” táblájában nincs „%2” oszlop.").arg(mapping.targetTable, field.target));
            source->columns.append(*column);
            source->routes.append(routeOf(source->file->fieldType(source->fields.last()), *column, field.convert));
        }
        source->bound.resize(source->fields.size());
        if (entry.progress != ProgressShown::None) {
            source->kodField = source->file->requireField(QStringLiteral("KOD"));
            source->nameField = mapping.nameField.isEmpty() ? -1 : source->file->requireField(mapping.nameField);
        }
        source->rowsNow = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoteIdentifier(mapping.targetTable))).toLongLong();
        m_sources.push_back(std::move(source));
    }
}

TableImport::~TableImport() = default;

QVector<TableImport::Count> TableImport::counts() const
{
    QVector<Count> counts;
    for (const auto &source : m_sources) {
        const int records = m_entry.settingsRow ? std::min(source->file->recordCount(), 1) : source->file->recordCount();
        counts.append({source->mapping.targetTable, source->rowsNow,
                       sourceDirectory(m_entry.edition) + QLatin1Char('/') + source->mapping.sourceFile, records});
    }
    return counts;
}

QString TableImport::question() const
{
    QStringList lines{QStringLiteral("Az átvétel felülírja az adatbázis adatait:")};
    for (const Count &count : counts())
        lines << QStringLiteral("– a „%1” tábla most %2 sort tartalmaz, ezek törlődnek; a helyükre a „%3” fájl %4 rekordja kerül.")
                     .arg(count.table)
                     .arg(count.rowsNow)
                     .arg(count.source)
                     .arg(count.records);
    lines << QStringLiteral("Folytatja?");
    return lines.join(QLatin1Char('\n'));
}

void TableImport::run(ImportProgress *progress)
{
    if (m_entry.settingsRow && m_sources.front()->file->recordCount() == 0)
        throw UserError(QStringLiteral("A(z) „%1” fájlban nincs egy rekord sem, ezért a beállítások maradnak a régiek.")
                          .arg(m_sources.front()->mapping.sourceFile));
    LargerPageCache cache(m_db);
    Transaction transaction(m_db);
    for (const auto &source : m_sources) {
        IndexesRebuiltAfter indexes(m_db, source->mapping.targetTable);
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(source->mapping.targetTable)));
        // Replaced invoices take their online reporting state with them.
        databasefile::forgetReporting(m_db, source->mapping.targetTable);
        convertTable(*source, progress);
        indexes.create();
    }
    transaction.commit();
}

// A stored text is bound from the source's own buffer, without a further copy.
void TableImport::bindStored(Source &source, int i, const QVariant &stored, Statement &insert) const
{
    if (stored.typeId() != QMetaType::QString) {
        insert.bind(i + 1, stored);
        return;
    }
    source.bound[i] = stored.toString().toUtf8();
    insert.bindText(i + 1, source.bound.at(i));
}

void TableImport::bindField(Source &source, int i, Statement &insert) const
{
    const SourceFile &file = *source.file;
    const int field = source.fields.at(i);
    const FieldDef &column = source.columns.at(i);
    const Convert convert = source.mapping.fields.at(i).convert;
    switch (source.routes.at(i)) {
    case Route::Text:
        if (const QByteArrayView text = file.chars(field); isAscii(text)) {
            // one byte per character: cut to the column's length as storage::toStored cuts
            insert.bindText(i + 1, column.size > 0 ? text.first(std::min<qsizetype>(text.size(), column.size)) : text);
        } else {
            bindStored(source, i, storage::toStored(column, sourceText(text, convert, m_entry.edition)), insert);
        }
        return;
    case Route::Number:
        if (const std::optional<double> number = file.number(field); !number)
            insert.bindNull(i + 1);
        else
            insert.bindDouble(i + 1, convert == Convert::Rounded ? roundHalfEven(*number) : *number);
        return;
    case Route::Date:
        if (const QDate date = file.date(field); date.isNull())
            insert.bindNull(i + 1);
        else
            bindStored(source, i, storage::toStored(column, date), insert);
        return;
    case Route::Any:
        break;
    }
    bindStored(source, i, storage::toStored(column, converted(file.value(field), convert, m_entry.edition)), insert);
}

void TableImport::convertTable(Source &source, ImportProgress *progress)
{
    QStringList names;
    for (const FieldDef &column : std::as_const(source.columns))
        names << quoteIdentifier(column.name);
    Statement insert = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoteIdentifier(source.mapping.targetTable), names.join(QLatin1Char(',')),
                                             QStringLiteral("?,").repeated(names.size() - 1) + QLatin1Char('?')));
    SourceFile &file = *source.file;
    const Edition edition = m_entry.edition;
    const int records = m_entry.settingsRow ? std::min(file.recordCount(), 1) : file.recordCount();
    Convert nameConvert = Convert::Copy;
    for (const FieldMapping &field : source.mapping.fields) {
        if (field.source == source.mapping.nameField)
            nameConvert = field.convert;
    }
    const bool showProgress = progress && source.kodField >= 0;
    if (showProgress)
        progress->start(records);
    for (int position = 1; position <= records && file.next(); ++position) {
        if (showProgress) {
            const QString code = converted(file.value(source.kodField), Convert::Copy, edition).toString();
            const QString name = source.nameField < 0
                                     ? QString()
                                     : converted(file.value(source.nameField), nameConvert, edition).toString();
            progress->step(position, code, name);
        }
        for (int i = 0; i < source.fields.size(); ++i)
            bindField(source, i, insert);
        try {
            insert.step();
        } catch (const UserError &error) {
            file.failRecord(error.message());
        }
        insert.rewind();
    }
}

} // namespace earlier
