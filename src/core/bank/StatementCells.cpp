/*
 * Reads a bank statement file into rows of cells, whatever form the bank gave it in. readCells
 * looks at the first bytes rather than the suffix. A zip goes to the .xlsx reader, and a compound
 * file goes to FreeXL after a check for a password. A file starting with '<' goes to the web-page
 * reader, and anything else not named .xlsx or .xls goes to the CSV reader. Each reader returns
 * rows indexed from zero, with cells as text and a flag for numbers. Problems surface as
 * StatementFileError with a message for the user, and a file with no non-blank cell is refused as
 * well.
 */
#include "StatementCells.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <iconv.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <memory>

namespace bank {

namespace {

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Throws, and [[noreturn]] lets callers treat the path after a call as unreachable.
[[noreturn]] void corrupt(const QString& path) {
    throw StatementFileError(QStringLiteral("Tệp «%1» không đọc được: tệp bảng tính bị hỏng hoặc không phải "
                                            "tệp Excel. Hãy tải lại sao kê từ ngân hàng.")
                                 .arg(nameOf(path)));
}

[[noreturn]] void passwordProtected(const QString& path) {
    throw StatementFileError(
        QStringLiteral("Tệp «%1» được đặt mật khẩu. Hãy mở tệp bằng Excel, bỏ mật khẩu rồi "
                       "lưu lại, sau đó nhập lại.")
            .arg(nameOf(path)));
}

// ---- .xlsx: a zip of XML parts

struct ZipCloser {
    // unzClose runs whenever the Zip handle goes out of scope, on return or on a throw.
    void operator()(void* z) const { unzClose(z); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// The part's bytes; empty when the workbook has no such part.
QByteArray zipPart(unzFile zip, const QString& name, const QString& path) {
    // A part that is found but cannot be opened, breaks off while reading, or fails the CRC check
    // at close throws instead of returning empty.
    if (unzLocateFile(zip, name.toUtf8().constData(), 0) != UNZ_OK)
        return {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip) != UNZ_OK)
        corrupt(path);
    QByteArray out;
    // Reserves the declared size, capped at 512 MiB so a header cannot demand more; the loop still
    // appends every byte actually read.
    out.reserve(qsizetype(std::min<ZPOS64_T>(info.uncompressed_size, 512u << 20)));
    char buffer[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    // unzCloseCurrentFile reports a CRC mismatch once the whole part has been read.
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (n < 0 || !crcOk)
        corrupt(path);
    return out;
}

// The text of an <si> or <is>: its runs' <t>, leaving out phonetic hints.
QString inlineText(QXmlStreamReader& xml) {
    // Remembers the element it started in (si or is) so it stops at that end tag. The rPh depth
    // keeps the t elements of phonetic runs out of the text.
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh")
            ++phonetic;
        else if (xml.isEndElement() && xml.name() == u"rPh")
            --phonetic;
        else if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0)
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// Reads the column letters as base 26 with no zero: "A" is 0 and "AB" is 1 * 26 + 2 - 1 = 27. A
// reference with no leading capitals gives -1.
int columnOf(QStringView ref) {
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - 'A' + 1);
    }
    return col - 1;
}

// Skips the letters and reads the number, so "C12" gives row 11; with no digits toInt gives 0 and
// the row is -1.
int rowOf(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z')
        ++i;
    return ref.mid(i).toInt() - 1;
}

// The target of the workbook's first sheet, as a part name.
QString firstSheetPart(unzFile zip, const QString& path) {
    // Takes the prefixed id attribute of the first sheet element, then looks up the relationship
    // with that Id. An absolute target loses its leading slash, and a relative one is placed under
    // xl/. If either step finds nothing, the usual name of the first sheet is used.
    QString id;
    QXmlStreamReader workbook(zipPart(zip, QStringLiteral("xl/workbook.xml"), path));
    while (!workbook.atEnd() && id.isEmpty())
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet")
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == u"id" && a.prefix() != u"")
                    id = a.value().toString();
    QXmlStreamReader rels(zipPart(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), path));
    while (!rels.atEnd() && !id.isEmpty())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
            rels.attributes().value(QLatin1String("Id")) == id) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(u'/'))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// Grows the rows, and the cells of a row, as needed and leaves empty cells in the gaps. A row
// above 1,000,000 or a column above 16,384 is dropped, which also bounds what a bad reference can
// allocate.
void putCell(std::vector<CellRow>& rows, int row, int col, Cell cell) {
    if (row < 0 || col < 0 || row > 1'000'000 || col > 16'384)
        return;
    if (size_t(row) >= rows.size())
        rows.resize(size_t(row) + 1);
    CellRow& r = rows[size_t(row)];
    if (size_t(col) >= r.size())
        r.resize(size_t(col) + 1);
    r[size_t(col)] = std::move(cell);
}

std::vector<CellRow> readXlsx(const QString& path) {
    const Zip zip(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip)
        corrupt(path);
    // Shared strings are read first because cells of type s refer to them by index. A missing or
    // empty part gives an empty list, since an empty document counts as a premature end and is not
    // treated as damage.
    QStringList shared;
    {
        QXmlStreamReader xml(zipPart(zip.get(), QStringLiteral("xl/sharedStrings.xml"), path));
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
                shared << inlineText(xml);
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            corrupt(path);
    }
    // A missing or empty sheet part is treated as damage.
    const QByteArray sheet = zipPart(zip.get(), firstSheetPart(zip.get(), path), path);
    if (sheet.isEmpty())
        corrupt(path);
    std::vector<CellRow> rows;
    QXmlStreamReader xml(sheet);
    int row = -1, col = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1String("r"));
            // A row or cell may leave out r; the position then follows the previous one, and a
            // cell's own reference also resets the row.
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            col = -1;
        } else if (xml.name() == u"c") {
            const QXmlStreamAttributes attrs = xml.attributes();
            const auto ref = attrs.value(QLatin1String("r"));
            col = ref.isEmpty() ? col + 1 : columnOf(ref);
            if (!ref.isEmpty())
                row = rowOf(ref);
            const QString type = attrs.value(QLatin1String("t")).toString();
            Cell cell;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"v") {
                    const QString v = xml.readElementText();
                    // Type s looks up the shared string, and an index out of range gives empty
                    // text. The types str, e and b keep the raw value. Any other type, including
                    // none, is treated as a number kept as text.
                    if (type == u"s") {
                        cell.text = shared.value(v.toInt());
                    } else if (type == u"str" || type == u"e" || type == u"b") {
                        cell.text = v;
                    } else {
                        cell.text = v;
                        cell.isNumber = true;
                    }
                } else if (xml.name() == u"is") {
                    cell.text = inlineText(xml);
                }
            }
            // Empty cells are never stored, so rows can have gaps.
            if (!cell.text.isEmpty())
                putCell(rows, row, col, std::move(cell));
        }
    }
    if (xml.hasError())
        corrupt(path);
    return rows;
}

// ---- .xls: FreeXL

std::vector<CellRow> readXls(const QString& path) {
    // freexl_close runs on every exit, including the throws, through the unique_ptr; it is skipped
    // when the open left the handle null.
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    const std::unique_ptr<const void, int (*)(const void*)> closer(handle, &freexl_close);
    if (opened != FREEXL_OK || !handle)
        corrupt(path);
    unsigned int obfuscated = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &obfuscated) == FREEXL_OK &&
        obfuscated == FREEXL_BIFF_OBFUSCATED)
        passwordProtected(path);
    unsigned int rowCount = 0;
    unsigned short colCount = 0;
    // Only the first worksheet is read, and every cell inside its reported dimensions.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowCount, &colCount) != FREEXL_OK)
        corrupt(path);
    std::vector<CellRow> rows(rowCount);
    for (unsigned int r = 0; r < rowCount; ++r) {
        for (unsigned short c = 0; c < colCount; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = {QString::number(v.value.int_value), true};
                break;
            case FREEXL_CELL_DOUBLE:
                // Doubles keep six decimals, so a money amount stored as a double reads like
                // 1500000.000000; integers are written plain.
                cell = {QString::number(v.value.double_value, 'f', 6), true};
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // Dates and times reach the rows as FreeXL's text, not as numbers.
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            // Empty cells and any other cell type are skipped.
            default:
                continue;
            }
            putCell(rows, int(r), c, std::move(cell));
        }
    }
    return rows;
}

// ---- .csv

QString fromWindows1258(const QByteArray& bytes) {
    // Uses iconv to convert code page 1258 to UTF-8, and falls back to Latin-1 when iconv cannot
    // open that pair.
    iconv_t cd = iconv_open("UTF-8", "CP1258");
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    // The output buffer allows four UTF-8 bytes for each input byte, plus slack.
    QByteArray in = bytes, out(bytes.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            if (errno == EILSEQ || errno == EINVAL) { // a byte the code page lacks: skipped
                ++inPtr;
                --inLeft;
                continue;
            }
            // Any other error ends the conversion and keeps what was already written.
            break;
        }
    }
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft); // a tone mark held back at the end
    iconv_close(cd);
    // Cuts off the unused tail of the output buffer.
    out.truncate(out.size() - qsizetype(outLeft));
    // Windows-1258 writes most tones as combining marks after the letter.
    return QString::fromUtf8(out).normalized(QString::NormalizationForm_C);
}

// A byte order mark picks UTF-8, UTF-16 LE or UTF-16 BE and is stripped. Without one, the bytes
// are decoded as strict UTF-8, and any decoding error sends the whole file to Windows-1258.
QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1258(bytes);
}

// A quote starts quoting anywhere in a field, "" inside quotes is one quote, and separators and
// line breaks inside quotes stay in the field; CRLF counts as one break. any tracks whether the
// line has started a field, so "a," gives two fields while a blank line gives an empty row.
std::vector<QStringList> splitCsv(const QString& text, QChar separator) {
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.isEmpty())
                row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last line needs no line break to be kept.
    if (any || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

std::vector<CellRow> readCsv(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    // The separator that splits the first lines into the most columns.
    QChar best = u',';
    qsizetype widest = 0;
    const QString head = text.left(20000);
    // Tries tab, semicolon and comma on the first 20,000 characters, and a later one replaces the
    // choice only with strictly more columns. Ties therefore go to the earlier of tab, semicolon
    // and comma, and comma stays only when every split is empty.
    for (const QChar separator : {u'\t', u';', u','}) {
        qsizetype width = 0;
        for (const QStringList& r : splitCsv(head, separator))
            width = std::max(width, r.size());
        if (width > widest) {
            widest = width;
            best = separator;
        }
    }
    std::vector<CellRow> rows;
    for (const QStringList& r : splitCsv(text, best)) {
        CellRow cells;
        for (const QString& f : r)
            cells.push_back({f.trimmed(), false});
        rows.push_back(std::move(cells));
    }
    return rows;
}

// ---- a web page named .xls: what several banks' internet banking gives for "Excel"

// The named characters a page in Vietnamese uses: the Latin-1 letters with marks, and punctuation.
QString namedCharacter(const QString& name) {
    // Built once: eight punctuation names, plus each marked Latin-1 capital and its small letter,
    // which sits 0x20 higher. For example, "Agrave" also gives "agrave".
    static const QHash<QString, char16_t> names = [] {
        QHash<QString, char16_t> h{{QStringLiteral("nbsp"), u' '},    {QStringLiteral("amp"), u'&'},
                                   {QStringLiteral("lt"), u'<'},      {QStringLiteral("gt"), u'>'},
                                   {QStringLiteral("quot"), u'"'},    {QStringLiteral("apos"), u'\''},
                                   {QStringLiteral("ndash"), 0x2013}, {QStringLiteral("mdash"), 0x2014}};
        const struct {
            const char* letter;
            char16_t upper;
        } marked[] = {{"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2},  {"Atilde", 0xC3},
                      {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},  {"Igrave", 0xCC},
                      {"Iacute", 0xCD}, {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},
                      {"Otilde", 0xD5}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Yacute", 0xDD}};
        for (const auto& m : marked) {
            const QString upper = QString::fromLatin1(m.letter);
            h.insert(upper, m.upper);
            h.insert(upper.left(1).toLower() + upper.mid(1), char16_t(m.upper + 0x20));
        }
        return h;
    }();
    const auto it = names.constFind(name);
    // An unknown name comes back as written, with its & and ;.
    return it == names.cend() ? QStringLiteral("&%1;").arg(name) : QString(QChar(*it));
}

// The order matters: <br> becomes a space before other tags are removed, and entities are decoded
// after that, so an encoded < in the text is never mistaken for a tag.
QString htmlText(QString html) {
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&(#x?)?([0-9a-zA-Z]+);"));
    html.replace(breaks, QStringLiteral(" "));
    html.remove(tags);
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out += html.mid(at, m.capturedStart() - at);
        if (m.captured(1).isEmpty()) {
            out += namedCharacter(m.captured(2));
        } else {
            bool ok = false;
            // &#...; is read as decimal and &#x...; as hexadecimal; a code of zero or above
            // U+10FFFF is dropped.
            const char32_t code = m.captured(2).toUInt(&ok, m.captured(1) == u"#" ? 10 : 16);
            if (ok && code > 0 && code < 0x110000)
                out += QString::fromUcs4(&code, 1);
        }
        at = m.capturedEnd();
    }
    out += html.mid(at);
    // Collapses runs of whitespace, including those left by removed tags, to one space and trims
    // the ends.
    return out.simplified();
}

std::vector<CellRow> readHtml(const QByteArray& bytes) {
    const QString page = decodeText(bytes);
    // Rows and cells are found by non-greedy regular expressions that span line breaks, not by an
    // HTML parser; td and th both count as cells.
    static const QRegularExpression rowRe(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellRe(QStringLiteral("<t([dh])([^>]*)>(.*?)</t\\1>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression spanRe(QStringLiteral("colspan\\s*=\\s*[\"']?(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::vector<CellRow> rows;
    for (auto r = rowRe.globalMatch(page); r.hasNext();) {
        CellRow row;
        const QString inner = r.next().captured(1);
        for (auto c = cellRe.globalMatch(inner); c.hasNext();) {
            const auto cell = c.next();
            row.push_back({htmlText(cell.captured(3)), false});
            // A missing colspan reads as 0 and is clamped to 1; a span above 100 is clamped to
            // 100.
            const int span = std::clamp(spanRe.match(cell.captured(2)).captured(1).toInt(), 1, 100);
            for (int k = 1; k < span;
                 ++k) // a merged cell keeps its text in the first column, as a workbook does
                row.push_back({});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// True for no rows at all, or for cells that hold only whitespace.
bool isBlank(const std::vector<CellRow>& rows) {
    for (const CellRow& r : rows)
        for (const Cell& c : r)
            if (!c.text.trimmed().isEmpty())
                return false;
    return true;
}

} // namespace

std::vector<CellRow> readCells(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StatementFileError(
            QStringLiteral("Không mở được tệp «%1»: %2").arg(nameOf(path), file.errorString()));
    // peek leaves the file position at the start, so readers that call readAll get the whole file.
    const QByteArray head = file.peek(8);
    const QString suffix = QFileInfo(path).suffix().toLower();
    std::vector<CellRow> rows;
    // The zip signature marks an .xlsx; the file is closed because minizip opens the path itself.
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        rows = readXlsx(path);
    } else if (head.startsWith("\xD0\xCF\x11\xE0")) {
        // A compound file: an old workbook, or a new one Excel encrypted with a password.
        const QByteArray all = file.readAll();
        file.close();
        // A password-encrypted new-format workbook is a compound file with a stream of this UTF-16
        // name; finding these bytes anywhere counts as a password.
        if (all.contains(QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 32)))
            passwordProtected(path);
        rows = readXls(path);
    } else if (const QByteArray start = file.peek(512).trimmed();
               start.startsWith('<') || start.startsWith("\xEF\xBB\xBF<")) {
        // A file that starts with '<' after leading whitespace, or with a UTF-8 byte order mark
        // and then '<', is read as a web page whatever its name.
        rows = readHtml(file.readAll());
    } else if (suffix == u"xlsx" || suffix == u"xls") {
        // A file named as a workbook but carrying none of the signatures is refused: an empty file
        // with its own message, anything else as damage.
        if (file.size() == 0)
            throw StatementFileError(QStringLiteral("Tệp «%1» trống.").arg(nameOf(path)));
        corrupt(path);
    } else {
        // Everything else, whatever its suffix, is read as CSV.
        rows = readCsv(file.readAll());
    }
    // This check runs after every reader, so a workbook of empty cells is refused the same way as
    // an empty CSV.
    if (isBlank(rows))
        throw StatementFileError(QStringLiteral("Tệp «%1» trống: không có dòng nào.").arg(nameOf(path)));
    return rows;
}

} // namespace bank
