/*
 * Runs one audit export. It counts the selected invoices and writes them as XML into a temporary
 * file beside the target. While the file is still being written, WrittenFileCheck validates it
 * against the schema on worker threads. The file is renamed over the target only when the data and
 * the schema check both pass. Data problems are gathered while writing and reported before the
 * check result is awaited, and each early return gives an Outcome whose status names the stage
 * that stopped the run.
 */
#include "export/NavExporter.h"

#include "data/Database.h"
#include "data/SystemSettings.h"
#include "export/ExportProblems.h"
#include "export/ExportProgress.h"
#include "export/ExportTempFile.h"
#include "export/InvoiceParts.h"
#include "export/SchemaCheck.h"
#include "export/SelectedInvoices.h"
#include "export/WrittenFileCheck.h"
#include "export/XmlOut.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace navexport {

namespace {

// The invoice number written last before a line of the file.
QString invoiceBeforeLine(const QString &path, int lineNumber)
{
    // Reads the written file again from its start, line by line, because the schema report gives
    // only line numbers; a file that cannot be opened yields an empty number, and the message then
    // carries the line alone.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString invoice;
    for (int line = 1; line <= lineNumber && !file.atEnd(); ++line) {
        const QByteArray text = file.readLine();
        // Only a line that starts with the tag counts; the number is the text between the
        // 13-character opening tag and the next "</", so "<szlasorszam>A-1</szlasorszam>" gives
        // "A-1".
        if (text.startsWith("<szlasorszam>"))
            invoice = QString::fromUtf8(text.mid(13, text.indexOf("</") - 13));
    }
    return invoice;
}

// Each error becomes one bullet; where the error has a positive line, the bullet is led by the
// invoice number last seen before that line and by the line number.
QString rejectionMessage(const SchemaReport &report, const QString &path)
{
    QString text = QStringLiteral("Az export fájl nem készült el: az elkészült adatokat az adóhatóság számlasémája "
                                  "nem fogadja el.\n");
    for (const SchemaError &error : report.errors) {
        const QString invoice = error.line > 0 ? invoiceBeforeLine(path, error.line) : QString();
        text += QStringLiteral("\n• ");
        if (!invoice.isEmpty())
            text += QStringLiteral("%1 számla: ").arg(invoice);
        if (error.line > 0)
            text += QStringLiteral("%1. sor: ").arg(error.line);
        text += error.text;
    }
    return text;
}

// The file is checked in parts side by side: parts large enough that the header block checked
// again in front of each costs nothing, small enough that every core stays busy to the end.
constexpr qint64 kCheckPartBytes = 4 * 1024 * 1024;

// Between one and four checking threads; a hardware_concurrency of zero, meaning unknown, is
// clamped up to one.
int checkingThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Moves the checked file into place in one step: the target is either the old file or the new one.
void moveIntoPlace(QTemporaryFile &temp, const QString &target)
{
    const QFileInfo existing(target);
    // An existing target passes its permissions on to the new file; otherwise the owner may read
    // and write, and group and others may read.
    temp.setPermissions(existing.exists() ? existing.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        throw WriteError{QStringLiteral("Az export fájl nem tehető a helyére: %1 (%2).")
                             .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)))};
    // After the rename the temporary name no longer exists, so the temporary file object must not
    // try to remove anything when it is destroyed.
    temp.setAutoRemove(false);
    // the new name itself on the disk
    const int directory = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // Syncing the directory makes the rename itself durable; when the directory cannot be opened,
    // the move still counts as done.
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
}

} // namespace

Exporter::Exporter(Database &db, const SystemSettings &settings) : m_db(db), m_settings(settings) {}

Outcome Exporter::run(const Request &request, const Progress &progress)
{
    // Held across both passes over the invoices: the counting in the constructor below and the
    // writing in forEach.
    ReadSnapshot snapshot(m_db);
    SelectedInvoices invoices(m_db, request.type, m_settings.BDENEV, request.selection);
    const int selected = invoices.count();
    if (selected == 0)
        return {Outcome::Status::NoInvoice, 0, kNoInvoiceMessage};

    Problems problems;
    XmlOut issuerOut;
    // The seller's part is rendered once into memory, and the same bytes are handed to every
    // invoice's parties part.
    InvoiceWriter(issuerOut, problems, request.type).issuerPart(issued::seller(m_db), m_settings);
    const QByteArray issuerBlock = issuerOut.take();

    const QFileInfo target(request.targetPath);
    exporttemp::removeLeftovers(target.absolutePath());
    QTemporaryFile temp(exporttemp::templateFor(target.absoluteFilePath()));
    try {
        if (!temp.open())
            throw WriteError{QStringLiteral("Az export fájl nem hozható létre a(z) %1 könyvtárban (%2).")
                                 .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString())};
        // The check reads the file on other threads while it is being written.
        WrittenFileCheck check(temp.fileName(), kCheckPartBytes, checkingThreads());
        StopChecking stopOnFailure{check};
        RunProgress bar(progress, selected, check);

        XmlOut out(&temp, &check);
        InvoiceWriter writer(out, problems, request.type);
        writer.headerBlock(request.exportDate, selected, invoices.first(), invoices.last());
        // The header's end must be known before the first invoice can open a part of its own,
        // because every later part repeats these bytes and lines in front of its own.
        check.headerEnds(out.bytesWritten(), int(out.linesWritten()));
        invoices.forEach([&](const issued::Invoice &invoice, const QString &originalNumber) {
            bar.invoiceWritten(out.bytesWritten());
            // Lines count from one, so the invoice's first line is the one after all the lines
            // written so far.
            check.invoiceBegins(out.bytesWritten(), out.linesWritten() + 1);
            // Problems of a buyer with a customer code gather under the customer, whose record
            // mends the address parts the invoice does not keep.
            const QString code = invoice.header.customerCode.trimmed();
            const Subject buyer = code.isEmpty()
                                      ? Subject{Subject::Kind::StoredBuyer, invoice.header.longNumber, {}, {}}
                                      : Subject{Subject::Kind::Customer, invoice.header.longNumber, code, invoice.buyer.name};
            writer.partiesPart(invoice, issuerBlock, buyer);
            InvoiceSums sums;
            writer.linesPart(invoice, sums);
            writer.financialPart(invoice.header, originalNumber, sums);
        });
        out.line("</szamlak>");
        out.finish();
        // Data problems end the run before the check is finished; leaving the scope destroys the
        // check, whose destructor stops and joins its threads, and also destroys the temporary
        // file.
        if (!problems.isEmpty())
            return {Outcome::Status::DataProblems, selected, problems.message()};
        check.finish(out.bytesWritten());
        stopOnFailure.release();
        // result joins the checking threads, so it runs on a thread of its own while this one
        // updates the progress bar every 40 ms.
        std::future<SchemaReport> report = std::async(std::launch::async, [&check] { return check.result(); });
        while (report.wait_for(std::chrono::milliseconds(40)) != std::future_status::ready)
            bar.checking(out.bytesWritten());
        const SchemaReport checked = report.get();
        // The file is closed before the rejection message reopens it by name and before the
        // rename.
        temp.close();
        if (!checked.valid)
            return {Outcome::Status::SchemaRejected, selected, rejectionMessage(checked, temp.fileName())};
        moveIntoPlace(temp, target.absoluteFilePath());
        bar.done();
    } catch (const WriteError &error) {
        return {Outcome::Status::WriteFailed, selected,
                error.message + QStringLiteral(" A korábbi export fájl változatlan maradt.")};
    }
    return {Outcome::Status::Done, selected, kDoneMessage};
}

} // namespace navexport
