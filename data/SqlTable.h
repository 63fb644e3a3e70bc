#pragma once

#include "data/Database.h"
#include "data/Dataset.h"

#include <memory>

// A dataset on one table of the database file. Rows are identified by rowid;
// every value is bound as a parameter; declared column types decide the storage form.
class SqlTable : public Dataset {
    Q_OBJECT
public:
    SqlTable(Database &db, const QString &table, QObject *parent = nullptr);
    ~SqlTable() override;

    const QString &tableName() const { return m_table; }
    Database &database() const { return m_db; }

protected:
    QVector<FieldDef> openStorage() override;
    void closeStorage() override;
    std::vector<qint64> selectKeys(const Selection &selection) override;
    Row readRow(qint64 key) override;
    QVector<Row> readRows(const std::vector<qint64> &keys) override;
    qint64 insertRow(const Row &row) override;
    void updateRow(qint64 key, const Row &row, const QVector<bool> &changed) override;
    void deleteRow(qint64 key) override;
    QVector<QVariant> readColumn(int field, const std::vector<qint64> &keys) override;
    bool selectsNarrowing() const override { return true; }
    std::optional<qint64> seekFolded(const Selection &selection, int field, const QString &foldedText) override;

private:
    QVariant columnValue(const Statement &stmt, int column, const FieldDef &field) const;
    QString quotedTable() const;
    QString quotedColumn(int field) const;
    QString whereClause(const Selection &selection, QVariantList &params) const;
    std::vector<qint64> allKeysInStoredOrder();

    Database &m_db;
    QString m_table;
    QVector<FieldDef> m_columns;
    QVector<bool> m_textAffinity; // stored values are always text
    std::unique_ptr<Statement> m_selectRow;
    std::unique_ptr<Statement> m_selectBatch; // kBatch rows by rowid
};

// An SQL identifier in double quotes; names come from the program or the file's own schema.
QString quoteIdentifier(const QString &name);
