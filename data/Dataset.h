#pragma once

#include "data/UserError.h"
#include "data/Field.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One cursor over the rows of a table: the current row, navigation, search, order,
// filter, editing and master/detail. Storage is left to the subclasses (an SQLite
// table, a dBase file); rows are read on demand, so memory follows what is used.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };
    using Bookmark = qint64;
    using RowFilter = std::function<bool(const Dataset &)>;
    using Calculation = std::function<QVariant(const Dataset &)>;

    // Condition of a filter text `col = "value"` (null and "" are the same empty value).
    struct Condition {
        int field = -1;
        QVariant value;
    };
    // Narrowing to the rows whose field contains a word (see containsWord).
    struct Narrowing {
        int field = -1;
        QString word;
    };
    // What the storage is asked for: the rows that satisfy every condition and the
    // narrowing, in this order.
    struct Selection {
        QVector<int> orderFields;
        QVector<Condition> conditions;
        std::optional<Narrowing> narrowing;
    };
    // The narrowing rule: the word occurs in the value, with only the letters a-z made
    // capital on both sides (accented letters are compared as they are).
    static bool containsWord(const QString &value, const QString &word);

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // ---- opening and structure
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }

    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &field(int index) const { return m_fields.at(index); }
    int fieldIndex(const QString &name) const;   // case-insensitive, -1 when absent
    int requireField(const QString &name) const; // throws UserError naming the field
    void setDisplayFormat(const QString &field, const QString &format);
    // A field computed from the row each time it is read; call before open().
    void addCalculatedField(const FieldDef &def, Calculation calculation);

    // ---- the current row (the edit buffer while inserting or editing)
    QVariant value(const QString &name) const;
    QVariant value(int field) const;
    void setValue(const QString &name, const QVariant &value);
    void setValue(int field, const QVariant &value);
    QString text(const QString &name) const;      // as the program shows it
    double number(const QString &name) const;
    qint64 integer(const QString &name) const;
    bool flag(const QString &name) const;
    QDate date(const QString &name) const;
    QDateTime dateTime(const QString &name) const;
    bool isNull(const QString &name) const;

    // ---- any visible row, for grids and reports (0-based position in the current order)
    QVariant valueAt(int row, int field) const;
    // Reads the rows from `row` on, `count` of them, that are not read yet: what a grid is
    // about to show.
    void readAhead(int row, int count) const;
    QString displayText(int row, int field) const;
    QString displayText(const QVariant &value, int field) const;

    // ---- navigation
    int rowCount() const { return int(m_keys.size()); }
    int currentRow() const { return m_keys.empty() ? -1 : m_pos; }
    // 1-based number of the current row; a file-based dataset gives its physical position.
    virtual int recordNumber() const { return currentRow() + 1; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_keys.empty(); }
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);

    // ---- editing
    void append();
    void edit();
    // Throws a UserError naming the first changed field whose typed text is not a value of
    // its kind; post() does the same before it stores anything.
    void checkValues() const;
    void post();
    void cancel();
    void remove();
    void refresh();

    // ---- search, order, filter
    // First row in the current order whose field begins with (or equals) the text.
    bool locate(const QString &field, const QString &text, bool caseInsensitive = true, bool partialKey = true);
    // The row that ordering by the field and a case-insensitive partial locate would find,
    // made current while the dataset keeps its own order. False, and no move, when none.
    bool locateInOrderOf(const QString &field, const QString &text);
    void setOrder(const QStringList &fields);
    QStringList order() const;
    // Reads the rows in another order ahead, so that switching to it later (until the data
    // changes) needs no query; the current order and row stay.
    void prepareOrder(const QStringList &fields);
    void setFilterText(const QString &filter); // `col = "value"`; throws UserError on other forms
    QString filterText() const { return m_filterText; }
    void setFilterCallback(RowFilter filter);
    // Narrowing by a word in one field while filtered (an empty field or word: none);
    // re-reads the rows when filtering is on.
    void setNarrowing(const QString &field, const QString &word);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // ---- master/detail: this dataset shows the rows whose detailField equals the
    // master's masterField on the master's current row.
    void setMaster(Dataset *master, const QString &masterField, const QString &detailField);
    Dataset *master() const { return m_master; }

    // ---- bound controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

signals:
    void rowsReset();                 // the visible rows were read anew
    void rowChanged(int row);         // the stored values of one visible row changed
    void currentChanged();            // another row became current, or its values changed
    void stateChanged();
    void fieldChanged(int field);     // a value of the edit buffer was set

protected:
    // Storage hooks of the subclasses.
    virtual QVector<FieldDef> openStorage() = 0;
    virtual void closeStorage() = 0;
    virtual std::vector<qint64> selectKeys(const Selection &selection) = 0;
    virtual Row readRow(qint64 key) = 0;  // stored fields only
    // Several rows at once, in the order of the keys; subclasses may read them in one go.
    virtual QVector<Row> readRows(const std::vector<qint64> &keys);
    virtual qint64 insertRow(const Row &row) = 0;
    virtual void updateRow(qint64 key, const Row &row, const QVector<bool> &changed) = 0;
    virtual void deleteRow(qint64 key) = 0;
    // The values of one stored field for many rows; subclasses may read them faster.
    virtual QVector<QVariant> readColumn(int field, const std::vector<qint64> &keys);
    // A storage that orders and filters itself; false lets the dataset sort in memory.
    virtual bool sortsItself() const { return true; }
    // A storage that applies the narrowing itself; false lets the dataset test the rows.
    virtual bool selectsNarrowing() const { return false; }
    // The first key, ordered by the field and then by key, among the rows the selection
    // keeps, whose field shown as text begins with the case-folded text when folded
    // itself: -1 when none. No value when the storage cannot answer without the rows.
    virtual std::optional<qint64> seekFolded(const Selection &selection, int field, const QString &foldedText);

    int storedFieldCount() const { return m_storedFieldCount; }
    void clearCache();

private:
    Row rowAt(int row) const;
    void readFrom(int row, int count) const;
    Row rowForKey(qint64 key) const;
    void checkBrowse();
    void requireOpen(const char *operation) const;
    Row loadRow(qint64 key) const;
    QVector<Row> loadRows(const std::vector<qint64> &keys) const; // with calculated fields
    void fillCalculated(Row &row) const;
    void reload(bool keepPosition);
    void setPosition(int row);
    void notifyCurrent();
    void notifyReset();
    void followMaster();
    std::optional<Condition> linkCondition() const;
    const QVector<QString> &foldedColumn(int field) const;
    bool rowPassesFilter(const Row &row) const;
    Selection currentSelection() const;
    std::optional<qint64> seekInOrderOf(int field, const QString &text);
    std::optional<Narrowing> activeNarrowing() const;
    void keepRows(const std::function<bool(const Row &)> &pass);

    QVector<FieldDef> m_fields;
    int m_storedFieldCount = 0;
    QVector<QPair<FieldDef, Calculation>> m_calculated;
    QHash<QString, int> m_fieldByName;
    State m_state = State::Inactive;

    std::vector<qint64> m_keys;             // visible rows, in order
    mutable QHash<qint64, Row> m_cache;     // rows read so far (bounded)
    mutable QHash<int, QVector<QString>> m_folded; // locate columns, folded, in visible order
    int m_pos = 0;
    bool m_bof = true;
    bool m_eof = true;

    Row m_buffer;
    QVector<bool> m_changed;

    QStringList m_orderNames;
    // Rows of other orders read since the data last changed, so that switching between
    // a few orders (as the type-ahead search does on every key) needs no new query.
    struct OrderedRows {
        std::vector<qint64> keys;
        QHash<int, QVector<QString>> folded;
    };
    QHash<QString, OrderedRows> m_otherOrders;
    bool m_keysInOrder = true; // false after an append: the new row stands at the end
    QString m_filterText;
    std::optional<Condition> m_filterCondition;
    RowFilter m_filterCallback;
    QString m_narrowingField;
    QString m_narrowingWord;
    bool m_filtered = false;
    mutable const Row *m_probe = nullptr;   // the row a filter or calculation is looking at

    QPointer<Dataset> m_master;
    QString m_masterField;
    QString m_detailField;
    QVector<Dataset *> m_details;

    int m_disableCount = 0;
    bool m_pendingReset = false;
    bool m_pendingCurrent = false;
};
