/*
 * Implements a cursor over a table whose storage comes from the subclass hooks (openStorage,
 * selectKeys, readRow, insertRow and the rest). reload builds m_keys, the visible keys in order,
 * from a Selection of order fields, filter condition, master link and narrowing; when the storage
 * cannot sort or narrow, it sorts and tests the rows in memory. Rows are read on demand into a
 * bounded cache by key, with calculated fields placed after the stored ones. Navigation moves
 * m_pos over m_keys, and checkBrowse posts any pending edit before a move. Editing copies a row
 * into m_buffer and post writes it back; notifications first make detail datasets follow and are
 * held while controls are disabled.
 */
#include "data/Dataset.h"

#include "data/FieldCaption.h"

#include "data/Format.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// Upper bound of m_cache: rowForKey and readFrom empty the whole cache when it would grow past
// this, rather than dropping rows one by one.
constexpr int kCacheLimit = 4096;

// Three-way comparison for in-memory sorting: a null sorts before any non-null and two nulls are
// equal, e.g. a null and b 5 give 0 - 1 = -1. Values that QVariant cannot order compare as equal.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    return QVariant::compare(a, b) == QPartialOrdering::Less      ? -1
           : QVariant::compare(a, b) == QPartialOrdering::Greater ? 1
                                                                  : 0;
}

} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent) {}

// Unlinks both ways, so details stop following a destroyed master and the master's notifyCurrent
// no longer reaches this object.
Dataset::~Dataset()
{
    for (Dataset *detail : std::as_const(m_details))
        detail->m_master = nullptr;
    if (m_master)
        m_master->m_details.removeAll(this);
}

// ------------------------------------------------------------------ structure

void Dataset::open()
{
    // Opening an open dataset does nothing.
    if (isOpen())
        return;
    // Stored fields come first and calculated ones after them, so an index of m_storedFieldCount
    // or more is a calculated field; fillCalculated, value() and checkValues rely on this split.
    m_fields = openStorage();
    m_storedFieldCount = int(m_fields.size());
    for (const auto &calculated : std::as_const(m_calculated)) {
        FieldDef def = calculated.first;
        def.calculated = true;
        m_fields.append(def);
    }
    // Keys are lower-cased so fieldIndex ignores case; when two fields share a name, the later
    // index replaces the earlier one.
    m_fieldByName.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldByName.insert(m_fields.at(i).name.toLower(), i);
    // The state must leave Inactive before the filter is parsed and the rows are read, because
    // setFilterText and the hooks reached from reload test isOpen().
    m_state = State::Browse;
    // A filter text set while closed could not be parsed without the field list; it is parsed now
    // and may throw UserError.
    if (!m_filterText.isEmpty())
        setFilterText(m_filterText);
    // If reading the rows throws (storage, filter callback or calculation), the guard closes the
    // dataset again; it is dismissed only after reload succeeds.
    auto undoOnError = qScopeGuard([&] { close(); });
    reload(false);
    undoOnError.dismiss();
    emit stateChanged();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_state = State::Inactive;
    m_buffer.clear();
    m_keys.clear();
    clearCache();
    closeStorage();
    // A closed dataset looks like an empty one: row 0 with both bof and eof true.
    m_pos = 0;
    m_bof = m_eof = true;
    notifyReset();
    emit stateChanged();
}

int Dataset::fieldIndex(const QString &name) const
{
    // Returns -1 for an unknown name.
    return m_fieldByName.value(name.toLower(), -1);
}

int Dataset::requireField(const QString &name) const
{
    // Every name-based accessor goes through here, so an unknown name becomes a UserError instead
    // of an index of -1.
    const int index = fieldIndex(name);
    if (index < 0)
        throw UserError(QStringLiteral("Ismeretlen mező: „%1”.").arg(name));
    return index;
}

// m_fields is filled by open(), so before the first open every name is unknown and this throws.
void Dataset::setDisplayFormat(const QString &name, const QString &format)
{
    m_fields[requireField(name)].displayFormat = format;
    // The format changes every shown value of the field, so bound grids are told to redraw all
    // rows.
    notifyReset();
}

void Dataset::addCalculatedField(const FieldDef &def, Calculation calculation)
{
    // Only m_calculated is changed; open() copies these definitions into m_fields, so a field
    // added while open appears only after the next open.
    m_calculated.append({def, std::move(calculation)});
}

void Dataset::clearCache()
{
    // Drops everything that depends on the current data: rows by key, folded locate columns and
    // the key lists of other orders.
    m_cache.clear();
    m_folded.clear();
    m_otherOrders.clear();
}

// ------------------------------------------------------------------ values

Row Dataset::loadRow(qint64 key) const
{
    // readRow returns stored fields only; the resize pads the row with nulls for the calculated
    // fields before they are filled.
    Row row = const_cast<Dataset *>(this)->readRow(key);
    row.resize(m_fields.size());
    fillCalculated(row);
    return row;
}

// Evaluates each calculation in field order, calculation i filling index m_storedFieldCount + i.
// While they run, m_probe makes value() read this row, so a calculation sees earlier calculated
// fields of the row already filled and later ones still null.
void Dataset::fillCalculated(Row &row) const
{
    if (m_calculated.isEmpty())
        return;
    // The previous probe is saved and restored, so a calculation running inside a filter callback
    // does not lose the filter's row.
    const Row *saved = std::exchange(m_probe, &row);
    const auto restore = qScopeGuard([&] { m_probe = saved; }); // a calculation may throw
    for (int i = m_storedFieldCount; i < m_fields.size(); ++i)
        row[i] = m_calculated.at(i - m_storedFieldCount).second(*this);
}

Row Dataset::rowForKey(qint64 key) const
{
    // Rows already read are returned from the cache; otherwise one row is read and cached.
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    // At the limit the whole cache is emptied before the new row goes in.
    if (m_cache.size() >= kCacheLimit)
        m_cache.clear();
    Row row = loadRow(key);
    m_cache.insert(key, row);
    return row;
}

Row Dataset::rowAt(int row) const
{
    // row must be a valid visible position; std::vector::at throws std::out_of_range otherwise.
    const qint64 key = m_keys.at(size_t(row));
    if (m_cache.contains(key))
        return m_cache.value(key);
    // Rows read one after the other (grids, reports, loops) are read ahead, as many as were
    // walked so far (at most 64): a short walk reads a few, a long one 64 at a time. A jump
    // reads one.
    constexpr int kMostAhead = 64;
    // walked counts the cached rows right before row, up to 64. Example: rows 10 to 12 cached and
    // row 13 asked for gives walked 3, so 6 rows are read from 13; row 0, or a row after an
    // uncached one, gives walked 0 and one row.
    int walked = 0;
    while (walked < kMostAhead && row - walked > 0 && m_cache.contains(m_keys.at(size_t(row - walked - 1))))
        ++walked;
    readFrom(row, walked == 0 ? 1 : std::min(kMostAhead, 2 * walked));
    // readFrom empties the cache, if at all, before inserting, so the requested key is present
    // here.
    return m_cache.value(key);
}

void Dataset::readAhead(int row, int count) const
{
    // Positions outside the visible rows and rows already cached are ignored.
    if (row >= 0 && row < rowCount() && !m_cache.contains(m_keys.at(size_t(row))))
        readFrom(row, count);
}

// Reads up to count rows that are not cached, starting at row; cached rows are skipped and do not
// count toward count.
void Dataset::readFrom(int row, int count) const
{
    std::vector<qint64> keys;
    for (int i = row; i < rowCount() && int(keys.size()) < count; ++i) {
        if (!m_cache.contains(m_keys.at(size_t(i))))
            keys.push_back(m_keys.at(size_t(i)));
    }
    // Example: 4090 cached rows and 10 new ones give 4100 > 4096, so the cache is emptied first
    // and then holds only the 10.
    if (m_cache.size() + int(keys.size()) > kCacheLimit)
        m_cache.clear();
    const QVector<Row> rows = loadRows(keys);
    for (size_t i = 0; i < keys.size(); ++i)
        m_cache.insert(keys.at(i), rows.at(qsizetype(i)));
}

// Like loadRow for many keys at once; the result has one row per key in key order, with calculated
// fields filled.
QVector<Row> Dataset::loadRows(const std::vector<qint64> &keys) const
{
    QVector<Row> rows = const_cast<Dataset *>(this)->readRows(keys);
    // A readRows override returning fewer rows still yields one row per key: missing rows become
    // empty rows padded with nulls below.
    rows.resize(qsizetype(keys.size()));
    for (Row &row : rows) {
        row.resize(m_fields.size());
        fillCalculated(row);
    }
    return rows;
}

// Default for storages without a batch read: one readRow per key, in the order of the keys.
QVector<Row> Dataset::readRows(const std::vector<qint64> &keys)
{
    QVector<Row> rows;
    rows.reserve(qsizetype(keys.size()));
    for (qint64 key : keys)
        rows.append(readRow(key));
    return rows;
}

// Sources in order: an invalid index gives null; a probe row, while a filter or calculation runs;
// the edit buffer while inserting or editing; otherwise the cached current row.
QVariant Dataset::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    if (m_probe)
        return m_probe->value(field);
    if (isEditing()) {
        // Calculated values of the buffer are computed on a copy at every read, so they follow
        // what was typed; the probe branch above makes the calculations read that copy.
        if (field >= m_storedFieldCount) {
            Row buffer = m_buffer;
            fillCalculated(buffer);
            return buffer.value(field);
        }
        return m_buffer.value(field);
    }
    // A closed or empty dataset gives null.
    if (!isOpen() || m_keys.empty())
        return {};
    return rowAt(m_pos).value(field);
}

QVariant Dataset::value(const QString &name) const
{
    return value(requireField(name));
}

// Stores a value into the edit buffer; calculated fields are ignored silently.
void Dataset::setValue(int field, const QVariant &value)
{
    if (!isEditing())
        throw UserError(QStringLiteral("A rekord nincs szerkesztés alatt, a(z) „%1” mező nem írható.")
                          .arg(m_fields.value(field).name));
    const FieldDef &def = m_fields.at(field);
    if (def.calculated)
        return;
    // Text that is not a value of the field's kind stays in the buffer as typed, so that
    // the user can go on typing; post() refuses it.
    QVariant v = storage::convert(def, value).value_or(value.toString());
    // Text fields with a positive size are cut to that many characters, e.g. size 5 and "Budapest"
    // give "Budap".
    if (def.kind == FieldKind::Text && def.size > 0 && !v.isNull())
        v = v.toString().left(def.size);
    m_buffer[field] = v;
    // Marks the field for checkValues and for the changed flags passed to updateRow.
    m_changed[field] = true;
    emit fieldChanged(field);
}

void Dataset::setValue(const QString &name, const QVariant &value)
{
    setValue(requireField(name), value);
}

// The value formatted by displayText, the form a bound control shows.
QString Dataset::text(const QString &name) const
{
    const int index = requireField(name);
    return displayText(value(index), index);
}

double Dataset::number(const QString &name) const { return value(name).toDouble(); }
qint64 Dataset::integer(const QString &name) const { return value(name).toLongLong(); }
bool Dataset::flag(const QString &name) const { return value(name).toBool(); }
// A date-time value gives its date part.
QDate Dataset::date(const QString &name) const
{
    const QVariant v = value(name);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
// A date value becomes that date at midnight.
QDateTime Dataset::dateTime(const QString &name) const
{
    const QVariant v = value(name);
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}
bool Dataset::isNull(const QString &name) const { return value(name).isNull(); }

// Invalid positions or fields give null.
QVariant Dataset::valueAt(int row, int field) const
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= m_fields.size())
        return {};
    // While editing, the current row shows the edit buffer, so a grid shows values not yet posted.
    if (row == m_pos && m_state == State::Edit) // a row being inserted is not among the rows yet
        return value(field);
    return rowAt(row).value(field);
}

QString Dataset::displayText(int row, int field) const
{
    return displayText(valueAt(row, field), field);
}

// Null values and invalid fields give an empty string.
QString Dataset::displayText(const QVariant &value, int field) const
{
    if (value.isNull() || field < 0 || field >= m_fields.size())
        return {};
    const FieldDef &def = m_fields.at(field);
    if (def.kind != FieldKind::Text && value.typeId() == QMetaType::QString && !storage::convert(def, value))
        return value.toString(); // typed text that post() will refuse, shown as typed
    switch (def.kind) {
    case FieldKind::Date:
        return formatDate(value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate());
    case FieldKind::DateTime:
        return formatDateTime(value.toDateTime());
    case FieldKind::Float:
        return formatNumber(value.toDouble(), def.displayFormat);
    // Without a display format an integer is shown exactly; with one it goes through formatNumber
    // as a double.
    case FieldKind::Integer:
        return def.displayFormat.isEmpty() ? QString::number(value.toLongLong())
                                           : formatNumber(value.toDouble(), def.displayFormat);
    // Booleans are shown as two fixed words, not as true and false.
    case FieldKind::Boolean:
        return value.toBool() ? QStringLiteral("Igen") : QStringLiteral("Nem");
    // Blob bytes are decoded as UTF-8.
    case FieldKind::Blob:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// ------------------------------------------------------------------ navigation

void Dataset::requireOpen(const char *operation) const
{
    // The operation name goes into the message, so the user can tell which call found the table
    // closed.
    if (!isOpen())
        throw UserError(QStringLiteral("A tábla nincs megnyitva (%1).").arg(QLatin1String(operation)));
}

void Dataset::checkBrowse()
{
    // Every move posts a pending edit first; if post throws, the move does not happen and the edit
    // stays open.
    if (isEditing())
        post();
}

void Dataset::setPosition(int row)
{
    // Staying on the same row emits nothing and does not make details reload.
    if (row == m_pos)
        return;
    m_pos = row;
    notifyCurrent();
}

void Dataset::first()
{
    requireOpen("first");
    checkBrowse();
    setPosition(0);
    m_bof = true;
    // On an empty dataset the position stays 0 and eof is true as well.
    m_eof = m_keys.empty();
}

void Dataset::last()
{
    requireOpen("last");
    checkBrowse();
    // The max keeps the position at 0 when there are no rows.
    setPosition(std::max(0, rowCount() - 1));
    m_eof = true;
    m_bof = m_keys.empty();
}

void Dataset::next()
{
    requireOpen("next");
    checkBrowse();
    if (m_pos + 1 < rowCount()) {
        m_bof = false;
        m_eof = false;
        setPosition(m_pos + 1);
    } else {
        // Past the last row the position stays and only eof is set, which ends a while (!eof())
        // loop.
        m_eof = true;
    }
}

void Dataset::prior()
{
    requireOpen("prior");
    checkBrowse();
    if (m_pos > 0 && !m_keys.empty()) {
        m_bof = false;
        m_eof = false;
        setPosition(m_pos - 1);
    } else {
        // Before the first row the position stays and only bof is set.
        m_bof = true;
    }
}

bool Dataset::moveTo(int row)
{
    requireOpen("moveTo");
    // An out-of-range row returns false before any pending edit is posted.
    if (row < 0 || row >= rowCount())
        return false;
    checkBrowse();
    m_bof = m_eof = false;
    setPosition(row);
    return true;
}

Dataset::Bookmark Dataset::bookmark() const
{
    // The key of the current row, or -1 when empty; reload treats a negative bookmark as no row to
    // return to.
    return m_keys.empty() ? -1 : m_keys.at(size_t(m_pos));
}

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    // Linear search over the visible keys; false when the key is not visible in the current
    // selection.
    const auto it = std::find(m_keys.begin(), m_keys.end(), bookmark);
    return it != m_keys.end() && moveTo(int(it - m_keys.begin()));
}

// ------------------------------------------------------------------ editing

void Dataset::append()
{
    // Starts a new row: posts a pending edit, then an all-null buffer in Insert state. The
    // position stays where it was until post adds the row.
    requireOpen("append");
    checkBrowse();
    m_buffer = Row(m_fields.size());
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Insert;
    // A detail's new row takes the master's current link value, coerced to the field's kind and
    // marked changed so it is stored; coerce may throw.
    if (m_master) {
        const int link = requireField(m_detailField);
        m_buffer[link] = storage::coerce(m_fields.at(link), m_master->value(m_masterField));
        m_changed[link] = true;
    }
    emit stateChanged();
    notifyCurrent();
}

void Dataset::edit()
{
    requireOpen("edit");
    if (isEditing())
        return;
    // Editing an empty dataset starts an insert instead.
    if (m_keys.empty()) {
        append();
        return;
    }
    // The buffer is a copy of the current row, calculated values included.
    m_buffer = rowAt(m_pos);
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
    emit stateChanged();
}

void Dataset::checkValues() const
{
    if (!isEditing())
        return;
    // Only changed stored fields are checked, and coerce is called only for its UserError; its
    // result is not kept.
    for (int field = 0; field < m_storedFieldCount; ++field) {
        if (!m_changed.at(field))
            continue;
        // A refusal names the field by the caption the user typed it under.
        FieldDef shown = m_fields.at(field);
        shown.name = fieldcaption::of(*this, shown.name);
        storage::coerce(shown, m_buffer.at(field));
    }
}

void Dataset::post()
{
    if (!isEditing())
        return;
    // The check comes first, so a refused value stores nothing and the edit stays open.
    checkValues();
    // Only the stored fields reach the storage; calculated slots of the buffer are dropped.
    Row stored = m_buffer.mid(0, m_storedFieldCount);
    if (m_state == State::Insert) {
        const qint64 key = insertRow(stored);
        m_state = State::Browse;
        m_buffer.clear();
        m_folded.clear();
        m_otherOrders.clear();
        // The new key is added at the end without sorting, so the keys are no longer in the order,
        // and folded columns and other orders are dropped because the data changed.
        m_keysInOrder = false;
        m_keys.push_back(key);
        // The inserted row becomes current.
        m_pos = rowCount() - 1;
        m_bof = m_eof = false;
        emit stateChanged();
        notifyReset();
        notifyCurrent();
        return;
    }
    const qint64 key = m_keys.at(size_t(m_pos));
    // Only the changed flags of stored fields are passed, and the row keeps its position even if
    // an order field changed.
    updateRow(key, stored, m_changed.mid(0, m_storedFieldCount));
    m_state = State::Browse;
    m_buffer.clear();
    // Removing the row's cache entry makes the next read return the stored values.
    m_cache.remove(key);
    m_folded.clear();
    m_otherOrders.clear();
    emit stateChanged();
    // rowChanged is skipped while controls are disabled; enableControls then emits only
    // currentChanged for it.
    if (!controlsDisabled())
        emit rowChanged(m_pos);
    notifyCurrent();
}

// Discards the buffer; after an insert the position is the row that was current before append.
void Dataset::cancel()
{
    if (!isEditing())
        return;
    m_state = State::Browse;
    m_buffer.clear();
    emit stateChanged();
    notifyCurrent();
}

void Dataset::remove()
{
    requireOpen("remove");
    // Removing a row not yet inserted only drops it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_keys.empty())
        throw UserError(QStringLiteral("Nincs törölhető rekord."));
    // A pending edit of the current row is discarded, not posted, before the row is deleted.
    cancel();
    const qint64 key = m_keys.at(size_t(m_pos));
    deleteRow(key);
    m_keys.erase(m_keys.begin() + m_pos);
    m_cache.remove(key);
    m_folded.clear();
    m_otherOrders.clear();
    // Deleting the last row makes the new last one current, e.g. 5 rows at position 4 leave 4 rows
    // at position 3.
    m_pos = std::clamp(m_pos, 0, std::max(0, rowCount() - 1));
    // bof ends true only when no rows remain, even at row 0.
    m_bof = m_keys.empty() || m_pos == 0 ? m_keys.empty() : false;
    m_eof = m_keys.empty();
    notifyReset();
    notifyCurrent();
}

void Dataset::refresh()
{
    // Reads the rows anew, staying on the current key when it is still visible.
    requireOpen("refresh");
    checkBrowse();
    reload(true);
}

// ------------------------------------------------------------------ selection

std::optional<Dataset::Condition> Dataset::linkCondition() const
{
    // Master/detail link as a condition: no master gives none; a closed master gives a null link
    // value.
    if (!m_master)
        return std::nullopt;
    const int link = requireField(m_detailField);
    QVariant key;
    if (m_master->isOpen())
        key = m_master->value(m_masterField);
    // A master value the detail field cannot take also becomes a null condition value.
    return Condition{link, storage::convert(m_fields.at(link), key).value_or(QVariant())};
}

// Like fillCalculated, points value() at the candidate row while the callback runs, restoring the
// previous probe even when it throws.
bool Dataset::rowPassesFilter(const Row &row) const
{
    const Row *saved = std::exchange(m_probe, &row);
    const auto restore = qScopeGuard([&] { m_probe = saved; }); // a filter may throw
    return m_filterCallback(*this);
}

// Example: "Kovács" holds "kov", since both become "KOVáCS" and "KOV".
bool Dataset::containsWord(const QString &value, const QString &word)
{
    const auto upperAsciiOnly = [](QString text) {
        for (QChar &c : text) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        }
        return text;
    };
    return upperAsciiOnly(value).contains(upperAsciiOnly(word), Qt::CaseSensitive);
}

// A narrowing applies only while filtered and with both field and word set; the field is resolved
// now and may throw.
std::optional<Dataset::Narrowing> Dataset::activeNarrowing() const
{
    if (!m_filtered || m_narrowingField.isEmpty() || m_narrowingWord.isEmpty())
        return std::nullopt;
    return Narrowing{requireField(m_narrowingField), m_narrowingWord};
}

// Unknown order names throw. The filter condition applies only while filtered, the master link
// always.
Dataset::Selection Dataset::currentSelection() const
{
    Selection selection;
    for (const QString &name : std::as_const(m_orderNames))
        selection.orderFields.append(requireField(name));
    if (m_filtered && m_filterCondition)
        selection.conditions.append(*m_filterCondition);
    if (const auto link = linkCondition())
        selection.conditions.append(*link);
    // The narrowing is passed to the storage only for a stored field of a storage that applies it;
    // otherwise reload tests the rows itself.
    if (const auto narrowing = activeNarrowing(); narrowing && narrowing->field < m_storedFieldCount && selectsNarrowing())
        selection.narrowing = narrowing;
    return selection;
}

// Keeps the visible rows that pass the test, reading them in blocks.
void Dataset::keepRows(const std::function<bool(const Row &)> &pass)
{
    // Rows are tested in blocks of 64 with their calculated fields, outside the row cache; kept
    // keys keep their order.
    std::vector<qint64> kept;
    kept.reserve(m_keys.size());
    constexpr size_t kChunk = 64;
    for (size_t start = 0; start < m_keys.size(); start += kChunk) {
        const std::vector<qint64> chunk(m_keys.begin() + qsizetype(start),
                                        m_keys.begin() + qsizetype(std::min(m_keys.size(), start + kChunk)));
        const QVector<Row> rows = loadRows(chunk);
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (pass(rows.at(qsizetype(i))))
                kept.push_back(chunk.at(i));
        }
    }
    m_keys.swap(kept);
}

void Dataset::reload(bool keepPosition)
{
    // The current key is taken before the keys are replaced, so it can be found again below.
    const qint64 previous = keepPosition ? bookmark() : -1;
    Selection selection = currentSelection();

    clearCache();
    // A storage that sorts gets the whole selection; otherwise the keys come unordered and are
    // sorted here.
    if (sortsItself()) {
        m_keys = selectKeys(selection);
    } else {
        // Every selected row is read into a local map, without the cache limit, and stable_sort
        // keeps storage order among rows equal on every order field.
        const QVector<int> orderFields = selection.orderFields;
        selection.orderFields.clear();
        m_keys = selectKeys(selection);
        if (!orderFields.isEmpty()) {
            QHash<qint64, Row> rows;
            for (qint64 key : m_keys)
                rows.insert(key, loadRow(key));
            std::stable_sort(m_keys.begin(), m_keys.end(), [&](qint64 a, qint64 b) {
                for (int f : orderFields) {
                    const int c = compareValues(rows[a].at(f), rows[b].at(f));
                    if (c != 0)
                        return c < 0;
                }
                return false;
            });
        }
    }
    // A narrowing the storage did not apply is tested on the field's displayed text.
    if (const auto narrowing = activeNarrowing(); narrowing && !selection.narrowing) {
        keepRows([&](const Row &row) {
            return containsWord(displayText(row.value(narrowing->field), narrowing->field), narrowing->word);
        });
    }
    // The row callback is tested last, on the rows left after the narrowing.
    if (m_filtered && m_filterCallback)
        keepRows([this](const Row &row) { return rowPassesFilter(row); });

    // The keys are in the order again, until an insert adds a row at the end.
    m_keysInOrder = true;
    m_pos = 0;
    // The previous key becomes current when still visible; otherwise row 0.
    if (previous >= 0) {
        const auto it = std::find(m_keys.begin(), m_keys.end(), previous);
        if (it != m_keys.end())
            m_pos = int(it - m_keys.begin());
    }
    m_bof = m_pos == 0;
    m_eof = m_keys.empty();
    notifyReset();
    notifyCurrent();
}

// Default column read goes row by row through rowForKey, so it fills the cache and may empty it at
// the limit.
QVector<QVariant> Dataset::readColumn(int field, const std::vector<qint64> &keys)
{
    QVector<QVariant> values;
    values.reserve(qsizetype(keys.size()));
    for (qint64 key : keys)
        values.append(rowForKey(key).value(field));
    return values;
}

// Per field, the displayed text of every visible row case-folded, in the current order, built once
// and reused until the data or order changes. The returned reference lasts only until m_folded
// changes.
const QVector<QString> &Dataset::foldedColumn(int field) const
{
    auto it = m_folded.find(field);
    if (it != m_folded.end())
        return *it;
    QVector<QVariant> values;
    if (field < m_storedFieldCount) {
        values = const_cast<Dataset *>(this)->readColumn(field, m_keys);
    } else {
        // Calculated fields have no storage column, so their values come from whole rows.
        for (int row = 0; row < rowCount(); ++row)
            values.append(rowAt(row).value(field));
    }
    QVector<QString> folded;
    folded.reserve(values.size());
    for (const QVariant &v : std::as_const(values))
        folded.append(displayText(v, field).toCaseFolded());
    return *m_folded.insert(field, folded);
}

// Default: no answer, so the caller scans the folded column.
std::optional<qint64> Dataset::seekFolded(const Selection &, int, const QString &)
{
    return std::nullopt;
}

// Where the storage can find the first matching row of an order itself, without the
// whole column: never while a row callback decides which rows are visible.
std::optional<qint64> Dataset::seekInOrderOf(int field, const QString &text)
{
    // Empty text and calculated fields also give no answer.
    if (text.isEmpty() || field >= m_storedFieldCount || (m_filtered && m_filterCallback))
        return std::nullopt;
    Selection selection = currentSelection();
    // A narrowing the storage does not apply would make the storage's answer include rows that are
    // not visible.
    if (activeNarrowing() && !selection.narrowing)
        return std::nullopt;
    return seekFolded(selection, field, text.toCaseFolded());
}

bool Dataset::locate(const QString &name, const QString &text, bool caseInsensitive, bool partialKey)
{
    requireOpen("locate");
    checkBrowse();
    const int field = requireField(name);
    const QString needle = caseInsensitive ? text.toCaseFolded() : text;
    if (caseInsensitive) {
        // The storage seek fits only a partial search on the single order field with keys in
        // order; -1 means no match, while a found key that is not visible falls back to the scan.
        if (partialKey && m_keysInOrder && m_orderNames.size() == 1 && fieldIndex(m_orderNames.first()) == field) {
            if (const auto key = seekInOrderOf(field, text); key && (*key < 0 || gotoBookmark(*key)))
                return *key >= 0;
        }
        const QVector<QString> &column = foldedColumn(field);
        // An empty partial text matches the first row; an empty exact text matches nothing.
        if (needle.isEmpty())
            return partialKey ? moveTo(0) : false;
        // Rows whose first folded character differs from the needle's are skipped before the full
        // comparison.
        const QChar head = needle.at(0);
        for (int row = 0; row < column.size(); ++row) {
            const QString &candidate = column.at(row);
            if (candidate.isEmpty() || candidate.at(0) != head) // most rows differ at once
                continue;
            if (partialKey ? candidate.startsWith(needle) : candidate == needle)
                return moveTo(row);
        }
        return false;
    }
    // Case-sensitive search compares display text as is, reading rows one at a time.
    for (int row = 0; row < rowCount(); ++row) {
        const QString candidate = displayText(row, field);
        if (partialKey ? candidate.startsWith(needle) : candidate == needle)
            return moveTo(row);
    }
    return false;
}

bool Dataset::locateInOrderOf(const QString &name, const QString &text)
{
    requireOpen("locate");
    checkBrowse();
    const int field = requireField(name);
    // Same storage seek as locate; without one, the rows are searched below.
    if (const auto key = seekInOrderOf(field, text); key && (*key < 0 || gotoBookmark(*key)))
        return *key >= 0;
    // The rows themselves: ordered by the field for the search, then back in order.
    const QStringList previous = m_orderNames;
    // setOrder stores the order it leaves, so switching back restores the previous keys by
    // bookmark, without a query, and the found row stays current.
    setOrder({name});
    const bool found = locate(name, text);
    setOrder(previous);
    return found;
}

void Dataset::setOrder(const QStringList &fields)
{
    // While closed only the names are kept; reload uses them at open.
    if (!isOpen()) {
        m_orderNames = fields;
        return;
    }
    checkBrowse();
    if (fields == m_orderNames)
        return;
    // Other orders are stored under their joined names, e.g. {"city", "name"} as "city,name".
    const QString previous = m_orderNames.join(QLatin1Char(','));
    const QString wanted = fields.join(QLatin1Char(','));
    auto cached = m_otherOrders.find(wanted);
    if (cached == m_otherOrders.end()) {
        // The current keys are saved before reload clears the other orders, and stored again only
        // when in order, not after an insert.
        OrderedRows current{m_keys, m_folded};
        m_orderNames = fields;
        const bool keep = m_keysInOrder;
        reload(true); // clears the other orders: the previous one is kept again below
        if (keep)
            m_otherOrders.emplace(previous, std::move(current));
        return;
    }
    // A stored order is swapped in: the leaving order is stored in its place when in order, and
    // the current key stays current, else row 0.
    const qint64 current = bookmark();
    OrderedRows next = std::move(*cached);
    m_otherOrders.erase(cached);
    if (m_keysInOrder)
        m_otherOrders.emplace(previous, OrderedRows{std::move(m_keys), std::move(m_folded)});
    m_keys = std::move(next.keys);
    m_folded = std::move(next.folded);
    m_keysInOrder = true;
    m_orderNames = fields;
    const auto it = std::find(m_keys.begin(), m_keys.end(), current);
    m_pos = it == m_keys.end() ? 0 : int(it - m_keys.begin());
    m_bof = m_pos == 0;
    m_eof = m_keys.empty();
    notifyReset();
    notifyCurrent();
}

void Dataset::prepareOrder(const QStringList &fields)
{
    requireOpen("prepareOrder");
    const QString wanted = fields.join(QLatin1Char(','));
    // Prepares nothing when the order is current or stored, when the dataset sorts in memory, or
    // while a row callback filters.
    if (fields == m_orderNames || m_otherOrders.contains(wanted) || !sortsItself() || (m_filtered && m_filterCallback))
        return;
    Selection selection = currentSelection();
    if (activeNarrowing() && !selection.narrowing)
        return;
    selection.orderFields.clear();
    for (const QString &name : fields)
        selection.orderFields.append(requireField(name));
    // The keys come from the storage with the current conditions; the folded columns start empty
    // and foldedColumn fills them after a switch.
    m_otherOrders.emplace(wanted, OrderedRows{selectKeys(selection), {}});
}

QStringList Dataset::order() const
{
    return m_orderNames;
}

void Dataset::setFilterText(const QString &filter)
{
    // The text is kept while closed, and open() parses it; the old condition is dropped before
    // parsing, so a text that throws leaves no condition.
    m_filterText = filter;
    m_filterCondition.reset();
    // A blank text removes the condition, re-reading only when filtering is on.
    if (filter.trimmed().isEmpty() || !isOpen()) {
        if (isOpen() && m_filtered)
            reload(false);
        return;
    }
    static const QRegularExpression form(QStringLiteral("^\\s*(\\w+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')\\s*$"));
    const auto match = form.match(filter);
    if (!match.hasMatch())
        throw UserError(QStringLiteral("Érvénytelen szűrőfeltétel: %1").arg(filter));
    const int field = requireField(match.captured(1));
    // One of the two quote groups matched; captured(2) is null when the value was in single
    // quotes, e.g. city = 'Pécs' gives field city and value Pécs.
    const QString value = match.captured(2).isNull() ? match.captured(3) : match.captured(2);
    m_filterCondition = Condition{field, value};
    // The condition is kept when filtering is off and applies once setFiltered(true) is called.
    if (m_filtered)
        reload(false);
}

void Dataset::setFilterCallback(RowFilter filter)
{
    // The callback takes effect only while filtering is on.
    m_filterCallback = std::move(filter);
    if (isOpen() && m_filtered)
        reload(false);
}

void Dataset::setFiltered(bool on)
{
    // Turning filtering on or off posts a pending edit and re-reads from row 0.
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isOpen()) {
        checkBrowse();
        reload(false);
    }
}

void Dataset::setNarrowing(const QString &field, const QString &word)
{
    // The field name is checked only while open, since the field list comes from open().
    if (!field.isEmpty() && isOpen())
        requireField(field);
    m_narrowingField = field;
    m_narrowingWord = word;
    if (isOpen() && m_filtered) {
        checkBrowse();
        reload(false);
    }
}

// ------------------------------------------------------------------ master/detail

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &detailField)
{
    // Detaches from the previous master; a null master leaves the dataset without a link.
    // Re-reading at once shows the rows of the master's current row.
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (master)
        master->m_details.append(this);
    if (isOpen())
        reload(false);
}

// Called by the master's notifyCurrent: the detail posts its own pending edit and re-reads from
// row 0.
void Dataset::followMaster()
{
    if (!isOpen())
        return;
    checkBrowse();
    reload(false);
}

// ------------------------------------------------------------------ notification

void Dataset::notifyCurrent()
{
    // Details follow at once even while controls are disabled; only the signal is held. A detail's
    // reload calls its own notifyCurrent, so the change reaches details of details.
    for (Dataset *detail : std::as_const(m_details))
        detail->followMaster();
    if (controlsDisabled())
        m_pendingCurrent = true;
    else
        emit currentChanged();
}

// Held while controls are disabled, emitted once by enableControls.
void Dataset::notifyReset()
{
    if (controlsDisabled())
        m_pendingReset = true;
    else
        emit rowsReset();
}

// Calls nest; each disable needs a matching enable before held signals go out.
void Dataset::disableControls()
{
    ++m_disableCount;
}

void Dataset::enableControls()
{
    // An extra enable at 0 is ignored and only the last enable emits. Example: two disables and a
    // post mark changes pending; the first enable emits nothing, the second does.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_pendingReset)
        emit rowsReset();
    // A reset also means the current row may have changed, so currentChanged follows it.
    if (m_pendingCurrent || m_pendingReset)
        emit currentChanged();
    m_pendingReset = m_pendingCurrent = false;
}
