#pragma once

#include "export/ExportRules.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct AppContext;

// The audit data export window, `nav_export`: "Adóhatósági ellenőrzési adatszolgátatás ".
// The main window creates it, shows it modally and destroys it when it closes.
class Tnav_export : public QDialog {
    Q_OBJECT
public:
    explicit Tnav_export(AppContext &context, QWidget *parent = nullptr);

    QPushButton *BitBtn1;
    QLineEdit *edk_datum;
    QLineEdit *edv_datum;
    QPushButton *Btn_datum;
    QLineEdit *edk_sorszam;
    QLineEdit *edv_sorszam;
    QPushButton *Btn_sorszam;
    QComboBox *c_szamlatipus;
    QLineEdit *DirectoryEdit1;
    QLineEdit *ed_export_helye;
    QLineEdit *Ed_xml_helye;
    QProgressBar *ProgressBar1;

    // Characters 2 to 4 of the type selector, taken when the selector was last left.
    const QString &tipuskod() const { return m_tipuskod; }
    const navexport::InvoiceType &invoiceType() const { return m_type; }
    bool isRunning() const { return m_running; }
    // Where the run writes: the directory field followed by the file name.
    QString exportPath() const;

    // Type change: the file name and the tables follow the selector.
    void typeChange();
    // Directory choice: the directory field takes the directory shown in DirectoryEdit1.
    void chooseDirectory(bool create);
    // One export run; a second one does not start while it is in progress.
    void exportRun(navexport::Mode mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void browseDirectory();
    void showProgress(int percent);

    AppContext &m_context;
    QDate m_exportDate;
    QString m_tipuskod;
    QString m_appliedSelectorText;   // the selector text of the last type change
    navexport::InvoiceType m_type = navexport::domesticType();
    bool m_running = false;
};
