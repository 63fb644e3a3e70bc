#include "platform/report/Report.h"
#include "data/ControlsOff.h"

#include "platform/report/CodeImages.h"
#include "platform/report/NumberWords.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportState.h"

#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/FileError.h"
#include "data/Format.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QUrl>

#include <cmath>
#include <exception>

namespace mustache = kainjow::mustache;

namespace {

constexpr double kLayoutDpi = 96.0;

// Templates are files users edit; a damaged or hostile one must not take the machine's
// memory. A real template is a few kilobytes with a few levels of sections.
constexpr qint64 kMaxTemplateBytes = 2 * 1024 * 1024;
constexpr int kMaxSectionDepth = 64;
constexpr size_t kMaxOutputBytes = 64 * 1024 * 1024; // of the filled HTML
constexpr int kMaxPages = 5000;

// Thrown while the filled text grows past its limit.
struct OutputTooLarge {};

// The deepest nesting of sections ({{#...}}, {{^...}} inside one another), found in one
// pass over the text, before the parser builds anything.
int sectionDepth(const std::string &text)
{
    int depth = 0, deepest = 0;
    for (size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at + 2)) {
        size_t i = at + 2;
        while (i < text.size() && (text[i] == ' ' || text[i] == '{'))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '#' || text[i] == '^')
            deepest = std::max(deepest, ++depth);
        else if (text[i] == '/' && depth > 0)
            --depth;
    }
    return deepest;
}
constexpr double kFooterMm = 7.0;

double mmToLayout(double mm) { return mm / 25.4 * kLayoutDpi; }

QString fileLabel(const QString &fileName) { return QStringLiteral("„%1”").arg(fileName); }

// The line (1-based) of a byte offset of the template text.
int lineOf(const std::string &source, size_t offset)
{
    offset = std::min(offset, source.size());
    return 1 + int(std::count(source.begin(), source.begin() + std::ptrdiff_t(offset), '\n'));
}

// A Mustache parser message in Hungarian, with the line of its position.
QString syntaxErrorText(const QString &fileName, const std::string &source, const std::string &error)
{
    static const QRegularExpression withPosition(QStringLiteral("^(.*) at (\\d+)$"));
    static const QRegularExpression section(QStringLiteral("^(Unclosed|Unopened) section \"(.*)\"$"));
    QString what = QString::fromStdString(error);
    int line = 0;
    const QRegularExpressionMatch m = withPosition.match(what);
    if (m.hasMatch()) {
        line = lineOf(source, size_t(m.captured(2).toULongLong()));
        what = m.captured(1);
    }
    const QRegularExpressionMatch s = section.match(what);
    if (what == QLatin1String("Unclosed tag"))
        what = QStringLiteral("a címke nincs lezárva (hiányzik a „}}”)");
    else if (what == QLatin1String("Invalid set delimiter tag"))
        what = QStringLiteral("hibás határoló-megadás");
    else if (s.hasMatch() && s.captured(1) == QLatin1String("Unclosed"))
        what = QStringLiteral("a(z) „%1” szakasz nincs lezárva (hiányzik a „{{/%1}}”)").arg(s.captured(2));
    else if (s.hasMatch())
        what = QStringLiteral("a(z) „%1” szakasz lezárása nyitás nélkül áll").arg(s.captured(2));
    if (line > 0)
        return QStringLiteral("A(z) %1 nyomtatási sablon hibás a(z) %2. sorban: %3.").arg(fileLabel(fileName)).arg(line).arg(what);
    return QStringLiteral("A(z) %1 nyomtatási sablon hibás: %2.").arg(fileLabel(fileName), what);
}

QString tooLongText(const QString &fileName)
{
    return QStringLiteral("A(z) %1 nyomtatási sablonból túl hosszú nyomtatvány lenne (legfeljebb %2 oldal). "
                          "Szűkítse a nyomtatandó adatokat, vagy ellenőrizze a sablont.")
        .arg(fileLabel(fileName)).arg(kMaxPages);
}

// ---- values as the template receives them

mustache::data textData(const QString &text)
{
    if (text.isEmpty())
        return mustache::data(false);
    return mustache::data(text.toStdString());
}

class NameFilter {
public:
    explicit NameFilter(const ReportTemplate &tmpl) : m_all(tmpl.allNames)
    {
        for (const QString &name : tmpl.names)
            m_names.insert(name);
    }
    bool wants(const QString &name) const { return m_all || m_names.contains(name); }
    // A field is read when the template uses its name or one of its variants.
    bool wantsField(const QString &name) const
    {
        return wants(name) || wants(name + QLatin1String("_2")) || wants(name + QLatin1String("_0"))
            || wants(name + QLatin1String("_van")) || wants(name + QLatin1String("_betuvel"));
    }

private:
    bool m_all;
    QSet<QString> m_names;
};

void putNumber(mustache::data &object, const NameFilter &filter, const QString &name, const QVariant &value,
               const QString &shown)
{
    const double number = value.isNull() ? 0.0 : value.toDouble();
    if (filter.wants(name))
        object.set(name.toStdString(), textData(shown));
    if (filter.wants(name + QLatin1String("_2")))
        object.set((name + QLatin1String("_2")).toStdString(), textData(formatNumber(number, QStringLiteral("#,##0.00"))));
    if (filter.wants(name + QLatin1String("_0")))
        object.set((name + QLatin1String("_0")).toStdString(), textData(formatNumber(number, QStringLiteral("#,##0"))));
    if (filter.wants(name + QLatin1String("_betuvel")))
        object.set((name + QLatin1String("_betuvel")).toStdString(),
                   textData(std::isfinite(number) && std::abs(number) < 1e15 ? amountInWords(number) : QString()));
    if (filter.wants(name + QLatin1String("_van")))
        object.set((name + QLatin1String("_van")).toStdString(), mustache::data(number != 0.0));
}

void putField(mustache::data &object, const NameFilter &filter, const Dataset &dataset, int field, const QVariant &value)
{
    const FieldDef &def = dataset.field(field);
    switch (def.kind) {
    case FieldKind::Float:
    case FieldKind::Integer:
        putNumber(object, filter, def.name, value, dataset.displayText(value, field));
        return;
    case FieldKind::Boolean:
        object.set(def.name.toStdString(), mustache::data(!value.isNull() && value.toBool()));
        return;
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        object.set(def.name.toStdString(), textData(value.isNull() ? QString() : formatDate(date)));
        return;
    }
    default:
        object.set(def.name.toStdString(), textData(dataset.displayText(value, field)));
        return;
    }
}

void putVariable(mustache::data &object, const NameFilter &filter, const QString &name, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        object.set(name.toStdString(), mustache::data(value.toBool()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        putNumber(object, filter, name, value, formatNumber(value.toDouble()));
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        putNumber(object, filter, name, value, value.toString());
        return;
    case QMetaType::QDate:
        object.set(name.toStdString(), textData(formatDate(value.toDate())));
        return;
    case QMetaType::QDateTime:
        object.set(name.toStdString(), textData(formatDate(value.toDateTime().date())));
        return;
    case QMetaType::QVariantMap: {
        mustache::data fields{mustache::data::type::object};
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            putVariable(fields, filter, it.key(), it.value());
        object.set(name.toStdString(), std::move(fields));
        return;
    }
    case QMetaType::QVariantList: {
        mustache::list rows;
        for (const QVariant &item : value.toList()) {
            mustache::data row{mustache::data::type::object};
            putVariable(row, filter, QStringLiteral("_"), item);
            rows.push_back(row.get("_") ? *row.get("_") : mustache::data());
        }
        object.set(name.toStdString(), mustache::data(rows));
        return;
    }
    default:
        object.set(name.toStdString(), textData(value.toString()));
        return;
    }
}

QVector<int> wantedFields(const Dataset &dataset, const NameFilter &filter)
{
    QVector<int> fields;
    for (int f = 0; f < dataset.fieldCount(); ++f)
        if (filter.wantsField(dataset.field(f).name))
            fields.append(f);
    return fields;
}

mustache::data currentRowData(const Dataset &dataset, const NameFilter &filter)
{
    mustache::data row{mustache::data::type::object};
    const int current = dataset.currentRow();
    for (int f : wantedFields(dataset, filter))
        putField(row, filter, dataset, f, current < 0 ? QVariant() : dataset.value(f));
    return row;
}

void putRows(mustache::data &context, const NameFilter &filter, const QString &name, Dataset &dataset)
{
    const QVector<int> fields = wantedFields(dataset, filter);
    QVector<int> numbers;
    for (int f : fields)
        if (dataset.field(f).kind == FieldKind::Float || dataset.field(f).kind == FieldKind::Integer)
            numbers.append(f);
    QVector<double> sums(numbers.size(), 0.0);

    mustache::list rows;
    {
        const ControlsOff guard(dataset, ControlsOff::KeepCurrentRow); // the user sees the same row afterwards
        const int count = dataset.rowCount();
        rows.reserve(size_t(count));
        for (int r = 0; r < count; ++r) {
            mustache::data row{mustache::data::type::object};
            row.set("_sor", mustache::data(std::to_string(r + 1)));
            row.set("_paros", mustache::data(r % 2 == 1));
            for (int f : fields) {
                const QVariant value = dataset.valueAt(r, f);
                putField(row, filter, dataset, f, value);
                const int n = int(numbers.indexOf(f));
                if (n >= 0 && !value.isNull())
                    sums[n] += value.toDouble();
            }
            rows.push_back(std::move(row));
        }
        context.set((name + QLatin1String("_db")).toStdString(), mustache::data(std::to_string(count)));
    }
    context[name.toStdString()] = mustache::data(rows);

    mustache::data totals{mustache::data::type::object};
    for (int i = 0; i < numbers.size(); ++i) {
        const int f = numbers.at(i);
        putNumber(totals, filter, dataset.field(f).name, sums.at(i), dataset.displayText(sums.at(i), f));
    }
    context.set((name + QLatin1String("_osszeg")).toStdString(), std::move(totals));
}

// The wait cursor while pages are built or printed (thousands of rows take seconds).
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// ------------------------------------------------------------------ ReportDocument

QVariant ReportDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return QTextDocument::loadResource(type, name);
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
    QImage image;
    if (!path.isEmpty())
        image.load(QFileInfo(path).isAbsolute() ? path : QDir(m_workDir).filePath(path));
    if (image.isNull()) {
        // A missing picture leaves an empty place, not a broken-image sign.
        image = QImage(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image;
}

// ------------------------------------------------------------------ State

void Report::State::message(QWidget *messageParent, const QString &text) const
{
    dialogs->message(messageParent ? messageParent : parent.data(), text);
}

std::optional<ReportTemplate> Report::State::readTemplate(const QString &fileName, QWidget *messageParent)
{
    const QString path = QDir(workDir).filePath(fileName);
    QFile file(path);
    if (!QFileInfo::exists(path)) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon nem található a munkakönyvtárban (%2).")
                                   .arg(fileLabel(fileName), QDir::toNativeSeparators(workDir)));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon nem olvasható: %2.")
                                   .arg(fileLabel(fileName), fileErrorText(file)));
        return std::nullopt;
    }
    if (file.size() > kMaxTemplateBytes) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon túl nagy (%2 bájt; legfeljebb %3 bájt lehet). "
                                              "Ellenőrizze a fájlt, vagy állítsa vissza az eredetit.")
                                   .arg(fileLabel(fileName)).arg(file.size()).arg(kMaxTemplateBytes));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon nem UTF-8 kódolású szöveg.").arg(fileLabel(fileName)));
        return std::nullopt;
    }

    ReportTemplate tmpl;
    tmpl.fileName = fileName;
    tmpl.source = bytes.toStdString();
    if (sectionDepth(tmpl.source) > kMaxSectionDepth) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablonban a szakaszok túl mélyen ágyazódnak egymásba "
                                              "(legfeljebb %2 szint lehet). Ellenőrizze a fájlt, vagy állítsa vissza "
                                              "az eredetit.")
                                   .arg(fileLabel(fileName)).arg(kMaxSectionDepth));
        return std::nullopt;
    }
    tmpl.compiled = std::make_shared<mustache::mustache>(tmpl.source);
    if (!tmpl.compiled->is_valid()) {
        message(messageParent, syntaxErrorText(fileName, tmpl.source, tmpl.compiled->error_message()));
        return std::nullopt;
    }

    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*[#^/&>]?\\s*([^{}\\s]+)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();)
        tmpl.names += it.next().captured(1).split(QLatin1Char('.'));
    tmpl.names.removeDuplicates();
    tmpl.allNames = text.contains(QLatin1String("{{="));

    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"([^\"]*)\"\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = meta.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).trimmed().toLower();
        const QString value = m.captured(2).trimmed().toLower();
        if (key == QLatin1String("orientation"))
            tmpl.orientation = value == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        else if (key == QLatin1String("margin")) {
            bool ok = false;
            const double mm = value.toDouble(&ok);
            if (ok && mm >= 0 && mm <= 50)
                tmpl.marginMm = mm;
        }
    }
    return tmpl;
}

QPageLayout Report::State::pageLayout() const
{
    const double margin = tmpl ? tmpl->marginMm : 12.0;
    const auto orientation = tmpl ? tmpl->orientation : QPageLayout::Portrait;
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Millimeter);
}

double Report::State::pageHeight() const
{
    const QRectF paint = pageLayout().paintRect(QPageLayout::Millimeter);
    return mmToLayout(paint.height() - kFooterMm);
}

bool Report::State::prepare(QWidget *messageParent)
{
    document.reset();
    if (!tmpl) {
        message(messageParent, QStringLiteral("Nincs betöltött nyomtatási sablon."));
        return false;
    }
    const NameFilter filter(*tmpl);
    const BusyCursor busy;
    std::string html;
    try {
        mustache::data context{mustache::data::type::object};
        context.set("ma", textData(formatDate(QDate::currentDate())));
        context.set("sablon", textData(tmpl->fileName));
        for (const auto &[name, value] : variables)
            putVariable(context, filter, name, value);
        for (const Bound &bound : datasets) {
            if (!bound.dataset) {
                message(messageParent, QStringLiteral("A(z) „%1” adatforrás már nem elérhető, a(z) %2 nem készíthető el.")
                                           .arg(bound.name, fileLabel(tmpl->fileName)));
                return false;
            }
            if (!bound.dataset->isOpen())
                bound.dataset->open();
            if (bound.binding == Binding::AllRows)
                putRows(context, filter, bound.name, *bound.dataset);
            else
                context.set(bound.name.toStdString(), currentRowData(*bound.dataset, filter));
        }
        tmpl->compiled->render(context, [&html](const std::string &part) {
            html += part;
            if (html.size() > kMaxOutputBytes)
                throw OutputTooLarge{};
        });
        if (!tmpl->compiled->is_valid()) {
            message(messageParent, syntaxErrorText(tmpl->fileName, tmpl->source, tmpl->compiled->error_message()));
            return false;
        }
    } catch (const OutputTooLarge &) {
        message(messageParent, tooLongText(tmpl->fileName));
        return false;
    } catch (const std::exception &error) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon adatai nem olvashatók: %2")
                                   .arg(fileLabel(tmpl->fileName), QString::fromUtf8(error.what())));
        return false;
    }

    auto doc = std::make_unique<ReportDocument>(workDir);
    layoutDevice.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    layoutDevice.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, tmpl->fileName);
    doc->setUndoRedoEnabled(false);
    const QRectF paint = pageLayout().paintRect(QPageLayout::Millimeter);
    doc->setPageSize(QSizeF(mmToLayout(paint.width()), mmToLayout(paint.height() - kFooterMm)));
    const QString filled = QString::fromStdString(html);
    codeimages::addToDocument(*doc, filled, variables);
    doc->setHtml(filled);
    // The layout is made only now, so that it runs once over the whole text.
    doc->documentLayout()->setPaintDevice(&layoutDevice);
    if (doc->pageCount() > kMaxPages) { // lays the pages out once, here
        message(messageParent, tooLongText(tmpl->fileName));
        return false;
    }
    document = std::move(doc);
    return true;
}

bool Report::State::ensurePrepared(QWidget *messageParent)
{
    return document || prepare(messageParent);
}

bool Report::State::renderPages(QPrinter &printer) const
{
    if (!document)
        return false;
    const BusyCursor busy;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / kLayoutDpi;
    const QSizeF page = document->pageSize();
    const int pages = document->pageCount();
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPixelSize(qRound(mmToLayout(2.5))); // the painter works in layout units
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        painter.restore();

        painter.save();
        painter.scale(scale, scale);
        painter.setFont(footerFont);
        painter.setPen(Qt::darkGray);
        const QRectF footer(0, page.height(), page.width(), mmToLayout(kFooterMm));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Oldal: %1/%2").arg(i + 1).arg(pages));
        painter.restore();
    }
    return painter.end();
}

QString Report::State::pdfProposal() const
{
    QString name = documentName.isEmpty() && tmpl ? QFileInfo(tmpl->fileName).completeBaseName() : documentName;
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"), QRegularExpression::UseUnicodePropertiesOption);
    name.replace(unsafe, QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("nyomtatas");
    return QDir(workDir).filePath(QStringLiteral("pdf/") + name + QStringLiteral(".pdf"));
}

bool Report::State::print(QWidget *messageParent)
{
    if (!ensurePrepared(messageParent))
        return false;
    return printer->print(*dialogs, messageParent ? messageParent : parent.data(),
                          documentName.isEmpty() ? tmpl->fileName : documentName, pageLayout(),
                          [this](QPrinter &target) { return renderPages(target); }, pdfProposal());
}

bool Report::State::exportPdf(const QString &path, QWidget *messageParent)
{
    if (!ensurePrepared(messageParent))
        return false;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setCreator(QStringLiteral("Általános számlázó program"));
    pdf.setDocName(tmpl->fileName);
    pdf.setPageLayout(pageLayout());
    if (!renderPages(pdf) || QFileInfo(path).size() == 0) {
        message(messageParent, QStringLiteral("A(z) %1 PDF fájl nem írható.").arg(fileLabel(QDir::toNativeSeparators(path))));
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ Report

Report::Report(Dialogs &dialogs, Printer &printer, const QString &workDir) : m_state(std::make_shared<State>())
{
    m_state->dialogs = &dialogs;
    m_state->printer = &printer;
    m_state->workDir = workDir;
}

Report::~Report() = default;

void Report::setParentWidget(QWidget *parent) { m_state->parent = parent; }
void Report::setDocumentName(const QString &name) { m_state->documentName = name; }

bool Report::loadFromFile(const QString &fileName)
{
    m_state->tmpl.reset();
    m_state->document.reset();
    m_state->tmpl = m_state->readTemplate(fileName, nullptr);
    return m_state->tmpl.has_value();
}

bool Report::isLoaded() const { return m_state->tmpl.has_value(); }
QString Report::fileName() const { return m_state->tmpl ? m_state->tmpl->fileName : QString(); }

void Report::setMasterDataset(const QString &name, Dataset *dataset)
{
    addDataset(name, dataset, Binding::AllRows);
}

void Report::addDataset(const QString &name, Dataset *dataset, Binding binding)
{
    auto &list = m_state->datasets;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const State::Bound &b) { return b.name == name; }), list.end());
    list.push_back({name, dataset, binding});
    m_state->document.reset();
}

void Report::clearDatasets()
{
    m_state->datasets.clear();
    m_state->document.reset();
}

void Report::addVariable(const QString &name, const QVariant &value)
{
    auto &list = m_state->variables;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &v) { return v.first == name; }), list.end());
    list.emplace_back(name, value);
    m_state->document.reset();
}

void Report::clearVariables()
{
    m_state->variables.clear();
    m_state->document.reset();
}

bool Report::prepare() { return m_state->prepare(nullptr); }
bool Report::isPrepared() const { return m_state->document != nullptr; }
int Report::pageCount() const { return m_state->document ? m_state->document->pageCount() : 0; }
QString Report::plainText() const { return m_state->document ? m_state->document->toPlainText() : QString(); }

bool Report::print() { return m_state->print(nullptr); }
bool Report::exportPdf(const QString &path) { return m_state->exportPdf(path, nullptr); }

bool Report::showPreview(PreviewButtons buttons, Modality modality, QWidget *parent)
{
    if (!m_state->ensurePrepared(parent))
        return false;
    auto *window = new ReportPreview(m_state, buttons, parent ? parent : m_state->parent.data());
    if (modality == Modality::Modal) {
        m_state->dialogs->showModal(window);
        delete window;
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return true;
}
