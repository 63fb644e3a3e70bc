/*
 * Fills Mustache templates with variables and dataset rows, and lays the result out with
 * QTextDocument as A4 pages for preview, printing, PDF and plain text. Report keeps a shared
 * State. State::prepare builds the data context, cuts the template around its one row list, and
 * fills the text before the rows. findMorePages then fills and lays out windows of rows. For each
 * page it records the row its window starts at and the page's offset in that window. paintPages,
 * findText and plainText lay out only the window that a page needs again. Any change of datasets
 * or variables drops the pages, so they are prepared again.
 */
#include "platform/report/Report.h"
#include "data/ControlsOff.h"

#include "platform/report/CodeImages.h"
#include "platform/report/NumberWords.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportState.h"

#include "data/Dataset.h"
#include "data/UserError.h"
#include "data/FileError.h"
#include "data/Format.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/TemporaryOutput.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextCursor>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QUrl>

#include <cctype>
#include <map>
#include <cmath>
#include <cstring>
#include <exception>

namespace mustache = kainjow::mustache;

namespace {

// Layout units are pixels at 96 dpi: mmToLayout(25.4) is 96. Painting scales from these units to
// the target's resolution.
constexpr double kLayoutDpi = 96.0;

// Templates are files users edit; a damaged or hostile one must not take the machine's
// memory. A real template is a few kilobytes with a few levels of sections.
constexpr qint64 kMaxTemplateBytes = 2 * 1024 * 1024;
// Checked by sectionDepth in readTemplate; deeper templates never reach the parser.
constexpr int kMaxSectionDepth = 64;
// Enforced by renderPart, which throws OutputTooLarge.
constexpr size_t kMaxOutputBytes = 64 * 1024 * 1024; // of the filled text around the rows
// Enforced by rowHtml for one filled copy of the row section.
constexpr size_t kMaxRowBytes = 1024 * 1024;         // of one filled row of the master
// windowHtml stops adding rows once the text passes this, provided at least two rows are in.
constexpr size_t kMaxWindowBytes = 8 * 1024 * 1024;  // rows laid out at once stop growing here
// Also the page count above which printing shows a progress window.
constexpr int kPagesPerPaint = 12;                   // pages painted from one laid-out window
// The first findMorePages call lays out at most this many rows, fewer when rowsPerStep is smaller.
constexpr int kFirstRows = 64;                       // rows laid out for the first pages

// Thrown while the filled text grows past its limit.
struct OutputTooLarge : std::exception {
    // The text is never shown to the user; every catch site replaces it with tooLongText.
    const char *what() const noexcept override { return "report output too large"; }
};

// The deepest nesting of sections ({{#...}}, {{^...}} inside one another), found in one
// pass over the text, before the parser builds anything.
int sectionDepth(const std::string &text)
{
    // Spaces and a third '{' after "{{" are skipped, so "{{ #a }}" counts as an open tag. A
    // closing tag without an open one does not make the depth negative. "{{#a}}{{#b}}{{/b}}{{/a}}"
    // gives 2.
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
// A strip of this height below each page's body holds the page number. Both pageHeight and the
// layout's page size leave it out.
constexpr double kFooterMm = 7.0;

double mmToLayout(double mm) { return mm / 25.4 * kLayoutDpi; }

QString fileLabel(const QString &fileName) { return QStringLiteral("„%1”").arg(fileName); }

// The line (1-based) of a byte offset of the template text.
int lineOf(const std::string &source, size_t offset)
{
    // Clamps the offset, because it comes from the parser's message text.
    offset = std::min(offset, source.size());
    return 1 + int(std::count(source.begin(), source.begin() + std::ptrdiff_t(offset), '\n'));
}

// A Mustache parser message in Hungarian, with the line of its position.
QString syntaxErrorText(const QString &fileName, const std::string &source, const std::string &error)
{
    // Parser messages ending in " at N" carry a byte offset into the source. It is turned into a
    // line number, and the position is removed from the message.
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
    // The known messages are translated; any other message is kept in the parser's own wording.
    if (what == QLatin1String("Unclosed tag"))
        what = QStringLiteral("a címke nincs lezárva (hiányzik a „}}”)");
    else if (what == QLatin1String("Invalid set delimiter tag"))
        what = QStringLiteral("hibás határoló-megadás");
    else if (s.hasMatch() && s.captured(1) == QLatin1String("Unclosed"))
        what = QStringLiteral("a(z) „%1” szakasz nincs lezárva (hiányzik a „{{/%1}}”)").arg(s.captured(2));
    else if (s.hasMatch())
        what = QStringLiteral("a(z) „%1” szakasz lezárása nyitás nélkül áll").arg(s.captured(2));
    // The "in line N" form is used only when the message gave a position.
    if (line > 0)
        return QStringLiteral("A(z) %1 nyomtatási sablon hibás a(z) %2. sorban: %3.").arg(fileLabel(fileName)).arg(line).arg(what);
    return QStringLiteral("A(z) %1 nyomtatási sablon hibás: %2.").arg(fileLabel(fileName), what);
}

QString tooLongText(const QString &fileName)
{
    return QStringLiteral("A(z) %1 nyomtatási sablonból túl hosszú nyomtatvány lenne (egy sora legfeljebb %2 bájt, "
                          "a sorokon kívüli része legfeljebb %3 bájt lehet). "
                          "Szűkítse a nyomtatandó adatokat, vagy ellenőrizze a sablont.")
        .arg(fileLabel(fileName)).arg(kMaxRowBytes).arg(kMaxOutputBytes);
}

QString notStreamableText(const QString &fileName, const QString &master)
{
    return QStringLiteral("A(z) %1 nyomtatási sablon a(z) „%2” adatforrás sorait nem egyetlen, más szakaszon kívül álló "
                          "{{#%2}} … {{/%2}} szakaszban írja ki, ezért a nyomtatvány nem készíthető el oldalanként. "
                          "Ellenőrizze a sablont, vagy állítsa vissza az eredetit.")
        .arg(fileLabel(fileName), master);
}

// ---- values as the template receives them

mustache::data textData(const QString &text)
{
    // An empty text becomes false, so {{#name}} skips it and {{^name}} shows its content.
    if (text.isEmpty())
        return mustache::data(false);
    return mustache::data(text.toStdString());
}

// Decides which fields and variables are converted for the template. m_all is set when the
// template changes its delimiters: its tags cannot then be found by pattern, so every name is
// provided.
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
        // A template that uses only "osszeg_2" still makes the field "osszeg" read.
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
    // A null value counts as 0 for the derived forms. The plain form uses the display text passed
    // in.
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
        // A null boolean field is false.
        object.set(def.name.toStdString(), mustache::data(!value.isNull() && value.toBool()));
        return;
    case FieldKind::Date:
    case FieldKind::DateTime: {
        // For a date-time only the date is printed.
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
        // A map becomes a nested object, so {{name.key}} and {{#name}}…{{/name}} reach its entries
        // by the same conversion rules.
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
            // Each item is converted by the same rules under the name "_" and taken back out. An
            // item the conversion left unset becomes an empty value.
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

// The indexes of the fields the template uses, in dataset order.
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
    // Without a current row every wanted field is passed a null value.
    for (int f : wantedFields(dataset, filter))
        putField(row, filter, dataset, f, current < 0 ? QVariant() : dataset.value(f));
    return row;
}

// Every row of a short list beside the streamed one.
mustache::data shortListData(const Dataset &dataset, const NameFilter &filter)
{
    // Every row is read by index with valueAt, so the dataset's current row is not moved.
    mustache::data rows{mustache::data::type::list};
    const QVector<int> fields = wantedFields(dataset, filter);
    for (int r = 0; r < dataset.rowCount(); ++r) {
        mustache::data row{mustache::data::type::object};
        for (int f : fields)
            putField(row, filter, dataset, f, dataset.valueAt(r, f));
        rows.push_back(row);
    }
    return rows;
}

// The wait cursor while pages are built or printed (thousands of rows take seconds).
class BusyCursor {
public:
    // Sets the wait cursor for the object's lifetime; copying is disabled so it is restored
    // exactly once.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// ------------------------------------------------------------------ ReportDocument

QVariant ReportDocument::loadResource(int type, const QUrl &name)
{
    // Only images are loaded here; other resource types go to QTextDocument's default.
    if (type != QTextDocument::ImageResource)
        return QTextDocument::loadResource(type, name);
    const QString path = name.isLocalFile() ? name.toLocalFile() : name.toString();
    QImage image;
    // A relative path is taken from the work directory. The "_kitolto" filler and any other
    // missing file end up as the transparent pixel below, stretched to the img element's width and
    // height.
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
    // Without a message parent, the report's own parent widget is used.
    dialogs->message(messageParent ? messageParent : parent.data(), text);
}

std::optional<ReportTemplate> Report::State::readTemplate(const QString &fileName, QWidget *messageParent)
{
    // The file name is taken relative to the work directory.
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
    // The size is checked before reading, so a huge file is never loaded into memory.
    if (file.size() > kMaxTemplateBytes) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon túl nagy (%2 bájt; legfeljebb %3 bájt lehet). "
                                              "Ellenőrizze a fájlt, vagy állítsa vissza az eredetit.")
                                   .arg(fileLabel(fileName)).arg(file.size()).arg(kMaxTemplateBytes));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The decoder flags invalid UTF-8; the text itself is used only for name and meta scanning,
    // and the parser gets the raw bytes.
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
    // The compiled template is kept with the source, and an invalid one is rejected here at load
    // time.
    tmpl.compiled = std::make_shared<mustache::mustache>(tmpl.source);
    if (!tmpl.compiled->is_valid()) {
        message(messageParent, syntaxErrorText(fileName, tmpl.source, tmpl.compiled->error_message()));
        return std::nullopt;
    }

    // Collects every tag name, split at dots: "{{vevo.nev}}" adds "vevo" and "nev", and
    // "{{#tetelek}}" adds "tetelek". The NameFilter built from these names decides which values
    // are converted.
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*[#^/&>]?\\s*([^{}\\s]+)\\s*\\}?\\}\\}"));
    for (auto it = tag.globalMatch(text); it.hasNext();)
        tmpl.names += it.next().captured(1).split(QLatin1Char('.'));
    tmpl.names.removeDuplicates();
    // Changed delimiters ("{{=") hide the tags from the pattern above, so every name is then
    // provided.
    tmpl.allNames = text.contains(QLatin1String("{{="));

    // Reads meta elements with name before content. "orientation" chooses landscape only for
    // "landscape". "margin" is taken only when it is a number from 0 to 50 mm; otherwise the
    // template's default stays.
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
    // Without a loaded template the page is portrait with 12 mm margins.
    const double margin = tmpl ? tmpl->marginMm : 12.0;
    const auto orientation = tmpl ? tmpl->orientation : QPageLayout::Portrait;
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(margin, margin, margin, margin),
                       QPageLayout::Millimeter);
}

double Report::State::pageHeight() const
{
    const QRectF paint = pageLayout().paintRect(QPageLayout::Millimeter);
    // A4 portrait with 12 mm margins has a 273 mm paint height. Taking 7 mm off for the footer
    // leaves 266 mm, about 1005.4 layout units.
    return mmToLayout(paint.height() - kFooterMm);
}

// ------------------------------------------------------------------ the template cut around its rows
//
// A list is filled and laid out a window of rows at a time. The template is cut into the
// text before the master's section, the section itself (filled once per row) and the text
// after it (filled when the rows are through, with their count and sums). A page that
// begins with a row is laid out from the row on, behind the start of the text before the
// rows with what comes before the rows' table left out (its style, the table's opening
// and heading), so that it comes out as it comes out in the whole document.

namespace {

struct Tag {
    // Byte offsets of the tag in the template text, from the "{{" to just past the "}}".
    size_t start = 0, end = 0; // the tag's bytes
    char kind = 0;             // '#', '^', '/', or 0 for the others
    std::string name;
};

std::string trimmed(const std::string &text)
{
    // Returns an empty string when the text is all blanks.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<Tag> sectionTags(const std::string &text)
{
    std::vector<Tag> tags;
    for (size_t at = text.find("{{"); at != std::string::npos; at = text.find("{{", at + 2)) {
        // Triple-brace tags are skipped whole; the next search starts after their "}}}".
        if (at + 2 < text.size() && text[at + 2] == '{') { // {{{name}}}
            const size_t close = text.find("}}}", at + 3);
            if (close == std::string::npos)
                break;
            at = close + 1;
            continue;
        }
        const size_t close = text.find("}}", at + 2);
        if (close == std::string::npos)
            break;
        // For "{{ #rows }}" the inner text is "#rows": kind '#', name "rows". Other tags, such as
        // variables and comments, are not kept.
        const std::string inner = trimmed(text.substr(at + 2, close - at - 2));
        if (!inner.empty() && (inner[0] == '#' || inner[0] == '^' || inner[0] == '/'))
            tags.push_back({at, close + 2, inner[0], trimmed(inner.substr(1))});
        // An unclosed "{{" ends the scan; otherwise the next search starts just after this tag's
        // "}}".
        at = close;
    }
    return tags;
}

// Whether only blanks stand between the line's start and `at`.
bool blankBefore(const std::string &text, size_t at)
{
    size_t i = at;
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
        --i;
    return i == 0 || text[i - 1] == '\n';
}

size_t lineStart(const std::string &text, size_t at)
{
    // Offset 0, or a text with no newline before `at`, gives the text's start.
    const size_t newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

// Past the line's end when only blanks follow `end` on it; npos otherwise.
size_t blankLineEnd(const std::string &text, size_t end)
{
    size_t i = end;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
        ++i;
    // The text's end counts as the end of a blank line.
    if (i == text.size())
        return i;
    return text[i] == '\n' ? i + 1 : std::string::npos;
}

struct TemplateCut {
    std::string before, section, after; // `section` empty: the template does not list the rows
};

// Cuts the template around the one {{#master}} section outside every other section. A tag
// alone on its line goes with its line, as Mustache leaves such lines out.
std::optional<TemplateCut> cutAtMaster(const std::string &source, const std::string &master)
{
    // The depth counts every open section; closing tags are matched by depth, not by name.
    // `opened` counts the master's open tags to tell the "no list" case apart.
    int depth = 0, opened = 0;
    std::optional<Tag> open, close;
    for (const Tag &tag : sectionTags(source)) {
        if (tag.kind == '/') {
            depth = std::max(0, depth - 1);
            // The close taken is the first "/master" that brings the depth back to 0 after the
            // open tag.
            if (tag.name == master && depth == 0 && open && !close)
                close = tag;
            continue;
        }
        if (tag.kind == '#' && tag.name == master) {
            ++opened;
            // The caller reports both cases as a template that cannot be paged row by row.
            if (depth > 0 || open)
                return std::nullopt; // nested in another section, or listed twice
            open = tag;
        }
        ++depth;
    }
    // Without a master section the whole text is "before", and the caller then treats the report
    // as having no rows.
    if (opened == 0)
        return TemplateCut{source, {}, {}};
    // An open tag without its closing tag at the outer level.
    if (!open || !close)
        return std::nullopt;
    const bool openAlone = blankBefore(source, open->start) && blankLineEnd(source, open->end) != std::string::npos;
    const bool closeAlone = blankBefore(source, close->start) && blankLineEnd(source, close->end) != std::string::npos;
    // For "<table>\n  {{#t}}\n<tr>…</tr>\n{{/t}}\n</table>", the section runs from the start of
    // the open tag's line to past the close tag's newline. "before" then ends with "<table>\n" and
    // "after" begins with "</table>".
    const size_t from = openAlone ? lineStart(source, open->start) : open->start;
    const size_t to = closeAlone ? blankLineEnd(source, close->end) : close->end;
    return TemplateCut{source.substr(0, from), source.substr(from, to - from), source.substr(to)};
}

bool startsTagAt(const std::string &html, size_t at, const char *name)
{
    // `name` must be lower case; the match ignores case. The name must be followed by '>', '/', a
    // blank or the text's end, so "p" does not match "<pre>".
    const size_t n = std::strlen(name);
    if (at + 1 + n > html.size() || html[at] != '<')
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(html[at + 1 + i])) != name[i])
            return false;
    const char after = at + 1 + n < html.size() ? html[at + 1 + n] : '>';
    return after == '>' || after == '/' || std::isspace(static_cast<unsigned char>(after));
}

// Marks where a filled row begins, by an empty anchor at its first text, so that the
// laid-out document tells on which page each row starts.
void markRow(std::string &html, int row)
{
    // The anchor goes right after the first block element's opening tag. For "<tr><td>5</td>…" of
    // row 4, this gives "<tr><td><a name="_r4"></a>5…", since "tr" is not in the list.
    static const char *const blocks[] = {"td", "th", "p", "div", "li", "h1", "h2", "h3", "h4", "h5", "h6"};
    const std::string anchor = "<a name=\"_r" + std::to_string(row) + "\"></a>";
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        for (const char *name : blocks) {
            if (startsTagAt(html, at, name)) {
                const size_t end = html.find('>', at);
                if (end != std::string::npos)
                    html.insert(end + 1, anchor);
                return;
            }
        }
    }
    // Without a block element the anchor goes before the first non-blank character, or at the end.
    const size_t text = html.find_first_not_of(" \t\r\n");
    html.insert(text == std::string::npos ? html.size() : text, anchor);
}

// The page a row begins on, -1 when it is not in the window.
int pageOfRow(const std::vector<int> &firstRows, int row)
{
    // Returns the first page whose first row is `row`.
    const auto at = std::find(firstRows.begin(), firstRows.end(), row);
    return at == firstRows.end() ? -1 : int(at - firstRows.begin());
}

// The first row marked on each page of a laid-out window that begins with that row: -1 for
// a page where no row begins, or which begins with the rest of a row broken over the page.
std::vector<int> firstRowOfPages(const QTextDocument &doc)
{
    // At least one entry, even when the layout reports no pages.
    std::vector<int> first(size_t(std::max(1, doc.pageCount())), -1);
    const double height = doc.pageSize().height();
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    std::map<int, QTextBlock> rowBlocks;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringList names = fragment.charFormat().anchorNames();
            for (const QString &name : names) {
                if (!name.startsWith(QLatin1String("_r")))
                    continue;
                const int row = name.mid(2).toInt();
                // The anchor's height is the top of its block plus the top of its line within the
                // block.
                double y = layout->blockBoundingRect(block).top();
                if (const QTextLayout *lines = block.layout()) {
                    const QTextLine line = lines->lineForTextPosition(fragment.position() - block.position());
                    if (line.isValid())
                        y += line.y();
                }
                // Keeps the first block found for each row; the check below starts from it.
                rowBlocks.emplace(row, block);
                // With a page height of 1005.4, an anchor at y 2100 lies on page 2. The index is
                // clamped to the pages counted.
                const size_t page = size_t(std::clamp(int(y / height), 0, int(first.size()) - 1));
                // The smallest row whose anchor lies on the page wins.
                if (first[page] < 0 || row < first[page])
                    first[page] = row;
            }
        }
    }
    // A page begins with its first row unless a line of the row before it lies on the page.
    for (size_t page = 1; page < first.size(); ++page) {
        // Pages whose first row is -1 or 0, or whose previous row is not in this window, are left
        // as they are.
        const auto previous = rowBlocks.find(first[page] - 1);
        if (first[page] <= 0 || previous == rowBlocks.end())
            continue;
        const QTextBlock end = rowBlocks.at(first[page]);
        // Any line of the previous row's blocks that lies at or below this page's top shows the
        // page begins with that row's rest. The page is then marked -1.
        for (QTextBlock block = previous->second; block.isValid() && block != end; block = block.next()) {
            const QTextLayout *lines = block.layout();
            const double top = layout->blockBoundingRect(block).top();
            for (int i = 0; lines && i < lines->lineCount(); ++i)
                if (top + lines->lineAt(i).y() >= page * height - 0.01)
                    first[page] = -1;
            if (first[page] < 0)
                break;
        }
    }
    return first;
}

// Shows how far long work has come and lets the user stop it. It appears only when the
// work has taken half a second.
class ProgressWindow {
public:
    // The range is per mille of the work, 0 to 1000.
    ProgressWindow(QWidget *parent, const QString &title, const QString &label) : m_dialog(label, QStringLiteral("Leállítás"), 0, 1000, parent)
    {
        m_dialog.setObjectName(QStringLiteral("reportProgress"));
        m_dialog.setWindowTitle(title);
        // Application-modal, so no other window takes input while processEvents runs during the
        // work.
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(500);
        // Reaching 1000 neither hides nor resets the dialog; it stays until the object is
        // destroyed.
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
    }
    // False once the user stopped the work.
    bool step(int done, int total, const QString &label)
    {
        m_dialog.setLabelText(label);
        // 250 of 1000 rows gives 250. `done` is clamped to `total`, and a zero total shows 0.
        m_dialog.setValue(total > 0 ? int(1000.0 * std::min(done, total) / total) : 0);
        // Lets the dialog repaint and register the stop button during the synchronous work.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

// The prepared report: filled by prepare and extended page by page by findMorePages. It is held by
// a shared_ptr, and callers keep a copy so it outlives a reset during long work.
struct Report::State::Pages {
    QString fileName;
    // `section` is null when the template has no master section. `after` is always compiled.
    std::shared_ptr<mustache::mustache> section, after;
    std::string beforeHtml, afterHtml;
    // The rows of the first page that holds rows, its end made a page break: a later page
    // is laid out behind them, so that it begins as a page of the whole document begins.
    int headRows = -1;
    // The head rows followed by a page-filling filler, put after beforeHtml in every window that
    // starts at a later row.
    std::string headHtml;
    // The text after the rows needs every row's sums, so it is filled only once.
    bool afterFilled = false;
    mustache::data context{mustache::data::type::object};
    std::unique_ptr<NameFilter> filter;

    std::string masterName;
    // Becomes null when the dataset is destroyed; findMorePages checks this before filling more
    // rows.
    QPointer<Dataset> master;
    int rows = 0;
    // `fields` are the fields the template uses; `numbers` are those of them that are Float or
    // Integer, in the same order as `sums`.
    QVector<int> fields, numbers;
    std::vector<double> sums;
    // Each row enters the sums exactly once, in row order.
    int summed = 0; // rows [0, summed) are in the sums

    // How to lay out page i again: found[i] names the first row of the window and the page's index
    // in it.
    struct Page {
        int row;    // the window the page is laid out in begins with this row
        int offset; // the page's index in that window
    };
    std::vector<Page> found;
    // The first row not yet on a completed page; the next window starts here.
    int nextRow = 0;
    bool complete = false;

    bool streams() const { return section != nullptr; }
};

namespace {

using Pages = Report::State::Pages;

// Besides the fields, "_sor" is the 1-based row number and "_paros" is true on every second row (r
// 1, 3, …).
mustache::data rowData(Pages &p, int r)
{
    Dataset &dataset = *p.master;
    mustache::data row{mustache::data::type::object};
    row.set("_sor", mustache::data(std::to_string(r + 1)));
    row.set("_paros", mustache::data(r % 2 == 1));
    // A row is summed only when it is the next unsummed one, so filling it again for painting or
    // searching adds nothing twice.
    const bool sum = r == p.summed;
    for (int f : p.fields) {
        const QVariant value = dataset.valueAt(r, f);
        putField(row, *p.filter, dataset, f, value);
        if (sum && !value.isNull()) {
            const int n = int(p.numbers.indexOf(f));
            if (n >= 0)
                p.sums[size_t(n)] += value.toDouble();
        }
    }
    if (sum)
        ++p.summed;
    return row;
}

// The master name is set to a one-item list, so the section renders exactly this row while the
// other context values stay visible to it.
std::string rowHtml(Pages &p, int r)
{
    mustache::list one;
    one.push_back(rowData(p, r));
    p.context.set(p.masterName, mustache::data(one));
    std::string html;
    p.section->render(p.context, [&html](const std::string &part) {
        html += part;
        if (html.size() > kMaxRowBytes)
            throw OutputTooLarge{};
    });
    markRow(html, r);
    return html;
}

// Fills a whole part, throwing once it grows past kMaxOutputBytes.
std::string renderPart(mustache::mustache &part, const mustache::data &context)
{
    std::string html;
    part.render(context, [&html](const std::string &piece) {
        html += piece;
        if (html.size() > kMaxOutputBytes)
            throw OutputTooLarge{};
    });
    return html;
}

// Makes "<master>_osszeg" an object with the same number forms per numeric field, for example
// {{tetelek_osszeg.ar_2}}.
void putSums(Pages &p)
{
    Dataset &dataset = *p.master;
    mustache::data totals{mustache::data::type::object};
    for (int i = 0; i < p.numbers.size(); ++i) {
        const int f = p.numbers.at(i);
        putNumber(totals, *p.filter, dataset.field(f).name, p.sums[size_t(i)], dataset.displayText(p.sums[size_t(i)], f));
    }
    p.context.set(p.masterName + "_osszeg", std::move(totals));
}

// Reads the rows not yet summed, without filling them.
void sumTheRest(Pages &p)
{
    // Reads values by index under the same guard as filling, so the user's current row stays where
    // it was.
    const ControlsOff guard(*p.master, ControlsOff::KeepCurrentRow);
    while (p.summed < p.rows) {
        const int r = p.summed;
        for (int i = 0; i < p.numbers.size(); ++i) {
            const QVariant value = p.master->valueAt(r, p.numbers.at(i));
            if (!value.isNull())
                p.sums[size_t(i)] += value.toDouble();
        }
        ++p.summed;
    }
}

const std::string &afterRows(Pages &p)
{
    // Filled once, at the latest when the last window is built. All remaining rows are summed
    // first, so the totals cover every row. The master name becomes a boolean again, so
    // {{#master}} in the after text tests whether there are rows.
    if (!p.afterFilled && p.after) {
        if (p.streams()) {
            sumTheRest(p);
            putSums(p);
            p.context.set(p.masterName, mustache::data(p.rows > 0));
        }
        p.afterHtml = renderPart(*p.after, p.context);
        p.afterFilled = true;
    }
    return p.afterHtml;
}

// An empty block `height` high: a table row when the rows are table rows, else a paragraph.
std::string fillerHtml(bool tableRows, int height)
{
    // "_kitolto" names no file, so loadResource gives a transparent pixel stretched to 1 × height.
    const std::string image = "<img src=\"_kitolto\" width=\"1\" height=\"" + std::to_string(height) + "\">";
    // Between table rows the filler must itself be a table row, or the table would be broken.
    return tableRows ? "<tr><td>" + image + "</td></tr>" : "<p>" + image + "</p>";
}

// The rows are table rows when a td or th element comes before any p, div or li element.
bool isTableRow(const std::string &html)
{
    for (size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
        if (startsTagAt(html, at, "td") || startsTagAt(html, at, "th"))
            return true;
        else if (startsTagAt(html, at, "p") || startsTagAt(html, at, "div") || startsTagAt(html, at, "li"))
            return false;
    return false;
}

// Where the filler's line lies in a laid-out window: its page and the room left below it.
std::pair<int, double> fillerPlace(const QTextDocument &doc)
{
    const double height = doc.pageSize().height();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()
                && it.fragment().charFormat().toImageFormat().name() == QLatin1String("_kitolto")) {
                const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
                const int page = int(rect.top() / height);
                // The room is measured from the filler's block bottom to its page's bottom. With a
                // page height of 1000 and a block from 1200 to 1700, it lies on page 1 with 300
                // left.
                return {page, (page + 1) * height - rect.bottom()};
            }
    return {-1, 0};
}

std::unique_ptr<ReportDocument> layOut(Report::State &state, const std::string &html);

// Takes the rows of the first page that holds rows as the head of later windows, followed
// by an empty filler that takes the whole next page: a later window's own rows then begin
// on a page of their own after a break the layout makes itself, as every page of the
// whole document begins. `known`: the first row of a later page (or the row count).
void setHead(Report::State &state, Pages &p, const std::vector<int> &firstRows, int known)
{
    // The page where row 0 begins.
    const int firstPage = pageOfRow(firstRows, 0);
    // headRows becomes the first row of the first later page that begins with a row, or `known`
    // when none does.
    p.headRows = known;
    for (size_t w = size_t(firstPage) + 1; w < firstRows.size(); ++w)
        if (firstRows[w] > 0) {
            p.headRows = firstRows[w];
            break;
        }
    // For example, 40 rows all on the first page with `known` 40 leave nothing to add.
    if (p.headRows >= p.rows)
        return; // every row is on the first pages: no later window
    std::string rows;
    {
        // Fills the head rows and the next row without moving the user's current row; the next row
        // is filled outside the guard.
        const ControlsOff guard(*p.master, ControlsOff::KeepCurrentRow);
        for (int r = 0; r < p.headRows; ++r)
            rows += rowHtml(p, r);
    }
    const bool tableRows = isTableRow(rows);
    std::string next = rowHtml(p, p.headRows);
    const double pageHeight = state.pageHeight();
    // The filler is sized to leave less room on its page than a line takes, checked by
    // laying it out before the next row.
    int height = int(pageHeight * 0.5);
    const auto first = layOut(state, p.beforeHtml + rows + fillerHtml(tableRows, height));
    const auto [page, room] = fillerPlace(*first);
    height += int(room) - 2;
    // Up to 12 tries, each 3 units lower, until the filler stays on its page and the next row
    // begins on the following page.
    for (int attempt = 0; attempt < 12; ++attempt, height -= 3) {
        const std::string head = rows + fillerHtml(tableRows, height);
        const auto doc = layOut(state, p.beforeHtml + head + next);
        const int fillerPage = fillerPlace(*doc).first;
        if (fillerPage == page && pageOfRow(firstRowOfPages(*doc), p.headRows) == page + 1) {
            p.headHtml = head;
            return;
        }
    }
    // Caught by findMorePages, which shows the message and drops the pages.
    throw std::runtime_error("a lista oldalai nem tördelhetők");
}

// The filled text of the rows [start, end) behind the text before the rows (and the head
// rows for a later start), and the text after them when they are the last. Past `byteCap`
// no more rows are added after the first two; `end` tells where they stopped.
std::string windowHtml(Pages &p, int start, int &end, size_t byteCap = std::string::npos)
{
    std::string html = p.beforeHtml;
    // A window starting after row 0 gets the head rows and filler, so its own rows begin on a
    // fresh page.
    if (start > 0)
        html += p.headHtml;
    if (p.streams()) {
        const ControlsOff guard(*p.master, ControlsOff::KeepCurrentRow); // the user sees the same row afterwards
        for (int r = start; r < end; ++r) {
            html += rowHtml(p, r);
            // Once the text passes the cap after at least two rows, `end` is moved up to this row
            // and the loop stops after it.
            if (html.size() > byteCap && r >= start + 1)
                end = r + 1;
        }
    }
    // Only the window that reaches the last row gets the text after the rows.
    if (end >= p.rows)
        html += afterRows(p);
    return html;
}

std::unique_ptr<ReportDocument> layOut(Report::State &state, const std::string &html)
{
    auto doc = std::make_unique<ReportDocument>(state.workDir);
    // 96 / 0.0254 ≈ 3779.5, which rounds to 3780 dots per meter, so the layout measures at 96 dpi
    // whatever the screen.
    state.layoutDevice.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
    state.layoutDevice.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
    // No document margin: the page margins come from the page layout, and pageImage shifts the
    // painter by them.
    doc->setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setMetaInformation(QTextDocument::DocumentTitle, state.tmpl->fileName);
    doc->setUndoRedoEnabled(false);
    const QRectF paint = state.pageLayout().paintRect(QPageLayout::Millimeter);
    // A4 portrait with 12 mm margins gives 186 × 266 mm, about 703 × 1005 layout units.
    doc->setPageSize(QSizeF(mmToLayout(paint.width()), mmToLayout(paint.height() - kFooterMm)));
    const QString filled = QString::fromStdString(html);
    // The QR pictures are added before the HTML is set, so they are found as the HTML loads.
    codeimages::addToDocument(*doc, filled, state.variables);
    doc->setHtml(filled);
    // The layout is made only now, so that it runs once over the whole text.
    doc->documentLayout()->setPaintDevice(&state.layoutDevice);
    // pageCount forces the layout now, after the paint device is set.
    doc->pageCount();
    return doc;
}

} // namespace

bool Report::State::prepare(QWidget *messageParent)
{
    // The old pages are dropped first, so a failure leaves the report unprepared.
    pages.reset();
    if (!tmpl) {
        message(messageParent, QStringLiteral("Nincs betöltött nyomtatási sablon."));
        return false;
    }
    auto p = std::make_shared<Pages>();
    p->fileName = tmpl->fileName;
    p->filter = std::make_unique<NameFilter>(*tmpl);
    const NameFilter &filter = *p->filter;
    const BusyCursor busy;
    try {
        mustache::data &context = p->context;
        // Every template can use today's date as "ma" and the template's file name as "sablon".
        context.set("ma", textData(formatDate(QDate::currentDate())));
        context.set("sablon", textData(tmpl->fileName));
        for (const auto &[name, value] : variables)
            putVariable(context, filter, name, value);
        const Bound *master = nullptr;
        for (const Bound &bound : datasets) {
            if (!bound.dataset) {
                message(messageParent, QStringLiteral("A(z) „%1” adatforrás már nem elérhető, a(z) %2 nem készíthető el.")
                                           .arg(bound.name, fileLabel(tmpl->fileName)));
                return false;
            }
            // A closed dataset is opened before it is read.
            if (!bound.dataset->isOpen())
                bound.dataset->open();
            // The first dataset bound to all rows becomes the master; a second one is rejected.
            if (bound.binding == Binding::AllRows && !master)
                master = &bound;
            else if (bound.binding == Binding::AllRows) {
                message(messageParent, notStreamableText(tmpl->fileName, bound.name)); // one list per report
                return false;
            } else if (bound.binding == Binding::ShortList)
                context.set(bound.name.toStdString(), shortListData(*bound.dataset, filter));
            else
                context.set(bound.name.toStdString(), currentRowData(*bound.dataset, filter));
        }

        std::optional<TemplateCut> cut = TemplateCut{tmpl->source, {}, {}};
        if (master) {
            p->masterName = master->name.toStdString();
            p->master = master->dataset;
            // With changed delimiters the section tags cannot be found, so such a template cannot
            // be paged.
            cut = tmpl->allNames ? std::nullopt : cutAtMaster(tmpl->source, p->masterName);
            if (!cut) {
                message(messageParent, notStreamableText(tmpl->fileName, master->name));
                return false;
            }
            Dataset &dataset = *p->master;
            p->rows = dataset.rowCount();
            p->fields = wantedFields(dataset, filter);
            for (int f : p->fields)
                if (dataset.field(f).kind == FieldKind::Float || dataset.field(f).kind == FieldKind::Integer)
                    p->numbers.append(f);
            p->sums.assign(size_t(p->numbers.size()), 0.0);
            // Before the rows, "<master>_db" gives the row count and the master name tests whether
            // there are rows.
            context.set(p->masterName + "_db", mustache::data(std::to_string(p->rows)));
            context.set(p->masterName, mustache::data(p->rows > 0));
            // When the text before the rows uses the sums, every row is read first just for them.
            if (cut->before.find(p->masterName + "_osszeg") != std::string::npos) {
                sumTheRest(*p); // the sums are wanted before the rows: read ahead for them alone
                putSums(*p);
            }
        }
        auto compile = [&](const std::string &text) {
            auto part = std::make_shared<mustache::mustache>(text);
            if (!part->is_valid())
                throw std::runtime_error(part->error_message());
            return part;
        };
        // The text before the rows is filled once here. The row section and the text after are
        // compiled now and filled later, as windows are built.
        p->beforeHtml = renderPart(*compile(cut->before), context);
        p->after = compile(cut->after);
        if (!cut->section.empty())
            p->section = compile(cut->section);
        else
            p->rows = 0;
    } catch (const OutputTooLarge &) {
        message(messageParent, tooLongText(tmpl->fileName));
        return false;
    } catch (const std::exception &error) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon adatai nem olvashatók: %2")
                                   .arg(fileLabel(tmpl->fileName), QString::fromUtf8(error.what())));
        return false;
    }
    pages = std::move(p);
    // The first pages are found at once, so a preview can show them.
    return findMorePages(messageParent);
}

bool Report::State::ensurePrepared(QWidget *messageParent)
{
    return pages || prepare(messageParent);
}

bool Report::State::allPagesFound() const { return pages && pages->complete; }
int Report::State::pagesFound() const { return pages ? int(pages->found.size()) : 0; }
int Report::State::rowsDone() const { return pages ? pages->nextRow : 0; }
int Report::State::rowCount() const { return pages ? pages->rows : 0; }

bool Report::State::findMorePages(QWidget *messageParent)
{
    // False only when nothing is prepared; a finished report returns true at once.
    if (!pages || pages->complete)
        return pages != nullptr;
    Pages &p = *pages;
    if (p.streams() && !p.master) {
        message(messageParent, QStringLiteral("A(z) „%1” adatforrás már nem elérhető, a(z) %2 nem készíthető el.")
                                   .arg(QString::fromStdString(p.masterName), fileLabel(p.fileName)));
        pages.reset();
        return false;
    }
    try {
        // The first window is kept small, so that the first page shows at once.
        int want = p.found.empty() ? std::min(rowsPerStep, kFirstRows) : std::max(1, rowsPerStep);
        for (;;) {
            const int start = p.nextRow;
            // Starting at 64 with 200 wanted and 1000 rows gives rows [64, 264).
            int end = int(std::min<qint64>(p.rows, qint64(start) + want));
            const std::string html = windowHtml(p, start, end, kMaxWindowBytes);
            const auto doc = layOut(*this, html);
            const std::vector<int> first = firstRowOfPages(*doc);
            // The pages before `own` show only the head; an unmarked start row is an error.
            const int own = start == 0 ? 0 : pageOfRow(first, start); // the window's own pages begin here
            if (own < 0)
                throw std::runtime_error("a lista sora nem került oldalra");
            const bool atEnd = end >= p.rows;
            // With window rows [0, 64) and first rows [0, 30, 58], final is 2: pages 0 and 1 are
            // recorded and nextRow becomes 58.
            int final = int(first.size()); // pages [own, final) of the window are complete
            if (!atEnd) {
                // The last page that begins with a later row may still take rows: it is laid
                // out again at the head of the next window.
                final = -1;
                for (int w = int(first.size()) - 1; w > own && final < 0; --w)
                    if (first[size_t(w)] > start)
                        final = w;
                // No later row begins a page, so the window is too small to finish one; the number
                // of rows is doubled and the window is laid out again.
                if (final < 0) {
                    want *= 2;
                    continue;
                }
            }
            // The head is set once, from the first window laid out.
            if (p.headRows < 0 && p.streams())
                setHead(*this, p, first, atEnd ? p.rows : first[size_t(final)]);
            for (int w = own; w < final; ++w) {
                const int row = first[size_t(w)];
                // A page beginning with a later row is recorded as the window starting at that
                // row, offset 0. Any other page, a continuation or the window's first, is recorded
                // as its offset from `start`.
                p.found.push_back(row > start ? Pages::Page{row, 0} : Pages::Page{start, w - own});
            }
            p.nextRow = atEnd ? p.rows : first[size_t(final)];
            p.complete = atEnd;
            return true;
        }
    } catch (const OutputTooLarge &) {
        message(messageParent, tooLongText(p.fileName));
    } catch (const std::exception &error) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon adatai nem olvashatók: %2")
                                   .arg(fileLabel(p.fileName), QString::fromUtf8(error.what())));
    }
    // After any error the pages are dropped; the next use prepares the report again.
    pages.reset();
    return false;
}

bool Report::State::findAllPages(QWidget *messageParent)
{
    // `stopped` tells callers that the user cancelled, not that something failed.
    stopped = false;
    if (!ensurePrepared(messageParent))
        return false;
    if (pages->complete)
        return true;
    ProgressWindow progress(messageParent ? messageParent : parent.data(), QStringLiteral("Nyomtatvány készítése"),
                            QStringLiteral("Az oldalak összeállítása…"));
    // Keeps the pages alive even if the preview is closed and resets them during processEvents.
    const auto keep = pages; // stays while the user may close the preview meanwhile
    while (!keep->complete) {
        if (!progress.step(keep->nextRow, keep->rows,
                           QStringLiteral("Az oldalak összeállítása: %1 / %2 sor, %3 oldal…")
                               .arg(keep->nextRow).arg(keep->rows).arg(keep->found.size()))) {
            stopped = true;
            return false;
        }
        if (!findMorePages(messageParent))
            return false;
    }
    return true;
}

bool Report::State::paintPages(QPainter &painter, double dpi, int firstPage, int lastPage,
                               const std::function<bool()> &nextPage, const std::function<bool(int)> &progress,
                               QWidget *messageParent)
{
    if (!pages)
        return false;
    const auto keep = pages;
    Pages &p = *keep;
    const int total = int(p.found.size());
    // Pages not yet found are not painted.
    lastPage = std::min(lastPage, total - 1);
    // A 1200 dpi printer gives a scale of 12.5.
    const double scale = dpi / kLayoutDpi;
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    // 2.5 mm is about 9.45 layout units, rounded to 9 pixels.
    footerFont.setPixelSize(qRound(mmToLayout(2.5))); // the painter works in layout units
    try {
        for (int page = firstPage; page <= lastPage;) {
            const Pages::Page from = p.found[size_t(page)];
            int last = page;
            // Up to 12 pages share one layout: each next page belongs to the same window or begins
            // with a row, which a window started at from.row also holds.
            while (last + 1 <= lastPage && last + 1 - page < kPagesPerPaint
                   && (p.found[size_t(last + 1)].row == from.row || p.found[size_t(last + 1)].offset == 0))
                ++last;
            // The window ends where the first page after the painted ones begins with a row.
            int end = p.rows;
            for (int after = last + 1; after < total; ++after)
                if (p.found[size_t(after)].offset == 0 && p.found[size_t(after)].row > from.row) {
                    end = p.found[size_t(after)].row;
                    break;
                }
            // A window still open at the end uses only the rows finished so far.
            if (!p.complete && end >= p.rows)
                end = p.nextRow; // not through yet: the rows found so far suffice for these pages
            const auto doc = layOut(*this, windowHtml(p, from.row, end));
            // The painted pages begin at the page where from.row begins, behind the head.
            const int own = from.row == 0 ? 0 : pageOfRow(firstRowOfPages(*doc), from.row);
            const QSizeF size = doc->pageSize();
            for (int i = page; i <= last; ++i) {
                // nextPage runs before each page but the first, for example to start a new printer
                // page.
                if (i > firstPage && nextPage && !nextPage())
                    return false;
                const int w = std::max(0, own) + from.offset + (i - page);
                painter.save();
                painter.scale(scale, scale);
                // Page w covers the layout's heights from w·h to (w+1)·h; shifting and clipping
                // puts just that band on the page.
                const QRectF clip(0, w * size.height(), size.width(), size.height());
                painter.translate(0, -clip.top());
                painter.setClipRect(clip);
                QAbstractTextDocumentLayout::PaintContext context;
                context.clip = clip;
                context.palette.setColor(QPalette::Text, Qt::black);
                doc->documentLayout()->draw(&painter, context);
                painter.restore();

                painter.save();
                painter.scale(scale, scale);
                painter.setFont(footerFont);
                painter.setPen(Qt::darkGray);
                const QRectF footer(0, size.height(), size.width(), mmToLayout(kFooterMm));
                // The total is shown as "…" until every page is found.
                const QString count = p.complete ? QString::number(total) : QStringLiteral("…");
                painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Oldal: %1/%2").arg(i + 1).arg(count));
                painter.restore();
                if (progress && !progress(i + 1))
                    return false;
            }
            page = last + 1;
        }
    } catch (const OutputTooLarge &) {
        message(messageParent, tooLongText(p.fileName));
        return false;
    } catch (const std::exception &error) {
        message(messageParent, QStringLiteral("A(z) %1 nyomtatási sablon adatai nem olvashatók: %2")
                                   .arg(fileLabel(p.fileName), QString::fromUtf8(error.what())));
        return false;
    }
    return true;
}

QImage Report::State::pageImage(int page, double dpi, QWidget *messageParent)
{
    // At 96 dpi an A4 page gives a 794 × 1123 pixel image.
    const QSizeF mm = pageLayout().fullRect(QPageLayout::Millimeter).size();
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = (tmpl ? tmpl->marginMm : 12.0) / 25.4 * dpi;
    // The layout has no margins, so the painter is shifted by the template's margin.
    painter.translate(margin, margin);
    paintPages(painter, dpi, page, page, {}, {}, messageParent);
    return image;
}

// Finds every page first, then searches the pages cyclically from fromPage. Each page's window is
// laid out again, and a hit counts only when it lies on that page. Returns the page index, or -1.
int Report::State::findText(const QString &text, int fromPage, QWidget *messageParent)
{
    if (text.isEmpty() || !findAllPages(messageParent))
        return -1;
    const auto keep = pages;
    Pages &p = *keep;
    const int total = int(p.found.size());
    for (int n = 0; n < total; ++n) {
        // Wraps: from page 5 of 8 the order is 5, 6, 7, 0, … 4.
        const int page = (fromPage + n) % total;
        const Pages::Page from = p.found[size_t(page)];
        int end = p.rows;
        for (int after = page + 1; after < total; ++after)
            if (p.found[size_t(after)].offset == 0 && p.found[size_t(after)].row > from.row) {
                end = p.found[size_t(after)].row;
                break;
            }
        const auto doc = layOut(*this, windowHtml(p, from.row, end));
        const int own = from.row == 0 ? 0 : std::max(0, pageOfRow(firstRowOfPages(*doc), from.row));
        for (QTextCursor hit = doc->find(text); !hit.isNull(); hit = doc->find(text, hit.selectionEnd())) {
            const QTextBlock block = doc->findBlock(hit.selectionStart());
            double y = doc->documentLayout()->blockBoundingRect(block).top();
            if (const QTextLayout *lines = block.layout()) {
                const QTextLine line = lines->lineForTextPosition(hit.selectionStart() - block.position());
                if (line.isValid())
                    y += line.y();
            }
            // The hit's line height, divided by the page height, must give this page's index in
            // its window.
            if (int(y / doc->pageSize().height()) == own + from.offset)
                return page;
        }
    }
    return -1;
}

QString Report::State::plainText(QWidget *messageParent)
{
    if (!findAllPages(messageParent))
        return {};
    // The whole report is laid out once, with no byte cap, and read as plain text.
    int end = pages->rows;
    const auto doc = layOut(*this, windowHtml(*pages, 0, end));
    return doc->toPlainText();
}

bool Report::State::renderPages(QPrinter &printer, QWidget *messageParent)
{
    if (!findAllPages(messageParent))
        return false;
    const BusyCursor busy;
    QPainter painter;
    // A printer that cannot start painting gives false without any message.
    if (!painter.begin(&printer))
        return false;
    const int total = pagesFound();
    std::optional<ProgressWindow> progress;
    // Progress is shown only for jobs of more than 12 pages.
    if (total > kPagesPerPaint)
        progress.emplace(messageParent ? messageParent : parent.data(), QStringLiteral("Nyomtatás"),
                         QStringLiteral("Az oldalak kiírása…"));
    const bool done = paintPages(
        painter, printer.resolution(), 0, total - 1, [&printer] { return printer.newPage(); },
        [&](int page) {
            if (!progress || progress->step(page, total, QStringLiteral("Az oldalak kiírása: %1 / %2 oldal…").arg(page).arg(total)))
                return true;
            stopped = true;
            return false;
        },
        messageParent);
    if (!done) {
        // On cancel or failure the job is aborted, so no partial output is printed.
        printer.abort();
        painter.end();
        return false;
    }
    return painter.end();
}

QString Report::State::pdfProposal() const
{
    // The name is documentName, or else the template's base name. Runs of characters other than
    // letters, digits, '_', '.' and '-' become "_", and leading dots are removed: "Számla 2/3"
    // gives "Számla_2_3". The file goes in the work directory's pdf folder.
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
    if (!findAllPages(messageParent))
        return false;
    // Uses the document name, or the template's file name, as the job name. The printer callback
    // renders into whatever QPrinter the print path chooses.
    return printer->print(*dialogs, messageParent ? messageParent : parent.data(),
                          documentName.isEmpty() ? tmpl->fileName : documentName, pageLayout(),
                          [this, messageParent](QPrinter &target) { return renderPages(target, messageParent); },
                          pdfProposal());
}

bool Report::State::exportPdf(const QString &path, QWidget *messageParent)
{
    if (!findAllPages(messageParent))
        return false;
    // The PDF is written to the temporary path that writeThroughTemporary provides. An empty file
    // counts as a failure.
    const bool written = writeThroughTemporary(path, [&](const QString &temporary) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(temporary);
        pdf.setCreator(QStringLiteral("Általános számlázó program"));
        pdf.setDocName(tmpl->fileName);
        pdf.setPageLayout(pageLayout());
        return renderPages(pdf, messageParent) && QFileInfo(temporary).size() > 0;
    });
    // No error message is shown when the user stopped the work.
    if (!written && !stopped)
        message(messageParent, QStringLiteral("A(z) %1 PDF fájl nem írható.").arg(fileLabel(QDir::toNativeSeparators(path))));
    return written;
}

// ------------------------------------------------------------------ Report

Report::Report(Dialogs &dialogs, Printer &printer, const QString &workDir) : m_state(std::make_shared<State>())
{
    // The dialogs and printer are held by pointer, so they must outlive the report.
    m_state->dialogs = &dialogs;
    m_state->printer = &printer;
    m_state->workDir = workDir;
}

Report::~Report() = default;

void Report::setParentWidget(QWidget *parent) { m_state->parent = parent; }
void Report::setDocumentName(const QString &name) { m_state->documentName = name; }

bool Report::loadFromFile(const QString &fileName)
{
    // Both the template and the pages are cleared first, so a failed load leaves nothing loaded.
    m_state->tmpl.reset();
    m_state->pages.reset();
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
    // A dataset bound under the same name replaces the earlier binding.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const State::Bound &b) { return b.name == name; }), list.end());
    list.push_back({name, dataset, binding});
    m_state->pages.reset();
}

void Report::clearDatasets()
{
    m_state->datasets.clear();
    m_state->pages.reset();
}

void Report::addVariable(const QString &name, const QVariant &value)
{
    auto &list = m_state->variables;
    // A variable of the same name is replaced, and its new position is last.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &v) { return v.first == name; }), list.end());
    list.emplace_back(name, value);
    m_state->pages.reset();
}

void Report::clearVariables()
{
    m_state->variables.clear();
    m_state->pages.reset();
}

bool Report::prepare() { return m_state->prepare(nullptr); }
bool Report::isPrepared() const { return m_state->pages != nullptr; }
// Returns 0 unless prepared; it finds every page first, which can take long.
int Report::pageCount() const
{
    if (!m_state->pages || !m_state->findAllPages(nullptr))
        return 0;
    return m_state->pagesFound();
}
QString Report::plainText() const { return m_state->pages ? m_state->plainText(nullptr) : QString(); }
// At least one row per step.
void Report::setRowsPerStep(int rows) { m_state->rowsPerStep = std::max(1, rows); }
void Report::setDataOwner(QObject *owner) { m_state->dataOwner = owner; }

bool Report::print() { return m_state->print(nullptr); }
bool Report::exportPdf(const QString &path) { return m_state->exportPdf(path, nullptr); }

bool Report::showPreview(PreviewButtons buttons, Modality modality, QWidget *parent)
{
    if (!m_state->ensurePrepared(parent))
        return false;
    auto *window = new ReportPreview(m_state, buttons, parent ? parent : m_state->parent.data());
    if (modality == Modality::Modal) {
        m_state->dialogs->showModal(window);
        // A modal preview is destroyed as soon as showModal returns.
        delete window;
    } else {
        // A modeless preview deletes itself on close. The data owner is moved under it, so the
        // datasets live as long as the preview still needs them.
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (m_state->dataOwner)
            m_state->dataOwner->setParent(window); // the pages still to be made read its data
        window->show();
    }
    return true;
}
