/*
 * Writes and reads the exam file. buildExamFile puts the header together: one token per field, the
 * value-table cells, the bracketed section texts and a binary point block. It then writes two
 * count lines, each with a length and a checksum, and follows them with the header and the
 * recording bytes. readExamFile goes through the same order in reverse: readCountLine takes both
 * count lines, the header is sliced, checked and handed to parseHeader, and then the recording is
 * sliced and checked. The record overloads convert through examFrom and recordFrom, and the path
 * overloads first load the bytes through examFileBytes.
 */
#include "storage/examfile.h"

#include "capture/leadsamples.h"
#include "domain/clinicalrules.h"
#include "domain/examfields.h"
#include "format/examtexts.h"
#include "format/texts.h"
#include "platform/safefilewrite.h"
#include "storage/cp1252.h"
#include "storage/examchecksum.h"
#include "storage/recordadapter.h"
#include "storage/safefilename.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace quorvex {

namespace {

using Points = domain::PointTable;
// Each point takes two bytes, so the block after "[@" is kRows times kSlots times 2 bytes long.
constexpr int kPointBlockSize = Points::kRows * Points::kSlots * 2;
// The longest count line that is read, line feed included.
constexpr qsizetype kMaxLineLength = 99;
using domain::ExamField;
using domain::ExamFieldId;
using domain::FieldKind;

// Tokens split at a separator, a run of separators counting as one (empty tokens never appear).
class Tokenizer
{
public:
    // The view does not own the bytes, so they must outlive the tokenizer.
    Tokenizer(QByteArrayView bytes, char separator) : m_bytes(bytes), m_separator(separator) {}

    // The next token, which must be closed by the separator when `closed` is asked for.
    std::optional<QByteArrayView> next(bool closed)
    {
        // Leading separators are skipped first. For "a;;b;" the calls give "a", then "b", and
        // position() ends at 5.
        while (m_pos < m_bytes.size() && m_bytes[m_pos] == m_separator)
            ++m_pos;
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        const qsizetype start = m_pos;
        const qsizetype end = m_bytes.indexOf(m_separator, start);
        // When no separator follows, a closed token fails and the position stays where it was. An
        // open token takes the rest of the bytes.
        if (end < 0) {
            if (closed)
                return std::nullopt;
            m_pos = m_bytes.size();
            return m_bytes.sliced(start);
        }
        m_pos = end + 1;
        return m_bytes.sliced(start, end - start);
    }
    // The index just past the last separator consumed, or the end. parseHeader uses it to find
    // where the ';'-separated part of the header stops.
    qsizetype position() const { return m_pos; }

private:
    QByteArrayView m_bytes;
    char m_separator;
    qsizetype m_pos = 0;
};

std::optional<qint64> toNumber(QByteArrayView token)
{
    bool ok = false;
    // A token that is not a whole base-10 number, or that overflows qint64, sets ok to false and
    // gives nullopt.
    const qint64 v = token.toByteArray().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// One count line: "[LABEL];length;checksum;\n".
struct CountLine
{
    qint64 length = -1;                   // -1: the line is unreadable
    std::optional<std::int32_t> checksum; // absent: not a number
};

// The line feed is looked for only within kMaxLineLength bytes of pos. pos moves past it whenever
// one is found, even if the tokens then fail. Example: "[CRC];120;-5;\n" gives length 120 and
// checksum -5.
CountLine readCountLine(QByteArrayView bytes, qsizetype& pos, QByteArrayView label)
{
    CountLine line;
    // The window is clamped to the bytes left, so a pos at the end gives an empty window and an
    // unreadable line.
    const QByteArrayView window = bytes.sliced(pos, std::min(kMaxLineLength, bytes.size() - pos));
    const qsizetype lf = window.indexOf('\n');
    if (lf < 0)
        return line;
    pos += lf + 1;
    Tokenizer tokens(window.first(lf), ';');
    const auto name = tokens.next(false);
    const auto length = tokens.next(false);
    const auto checksum = tokens.next(false);
    // The label must match exactly and the length must be present. A missing checksum still gives
    // a length, but checksumMatches then refuses it.
    if (!name || *name != label || !length)
        return line;
    const auto n = toNumber(*length);
    if (!n || *n < 0)
        return line;
    line.length = *n;
    if (checksum) {
        const auto c = toNumber(*checksum);
        // A checksum outside the int32 range stays absent, so it can never match.
        if (c && *c >= INT32_MIN && *c <= INT32_MAX)
            line.checksum = std::int32_t(*c);
    }
    return line;
}

bool checksumMatches(QByteArrayView bytes, const std::optional<std::int32_t>& stated)
{
#ifdef QUORVEX_FUZZING_BUILD
    // The fuzzer cannot forge checksums; let it reach the parser behind them.
    (void)bytes;
    (void)stated;
    return true;
#else
    // An absent stated checksum fails. The value is computed over exactly the sliced bytes with
    // the same first argument, -1, that buildExamFile uses.
    return stated && examChecksum(-1, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  std::uint32_t(bytes.size())) == *stated;
#endif
}

// A field's text as the exam takes it: cut to the capacity and listed in `cut`, or refused (false)
// when the field tells whose exam it is.
bool fitText(const ExamField& field, const QString& text, std::vector<CutText>& cut, CutText& refused)
{
    // A text fits when its length is at most the capacity. With capacity 40, a 45-character text
    // gives CutText{name, 45, 40}.
    if (text.size() <= field.capacity)
        return true;
    const CutText c{QString::fromLatin1(field.name), int(text.size()), field.capacity};
    // For an identifying field, the details go to `refused` and false stops the parse.
    if (field.identifies) {
        refused = c;
        return false;
    }
    cut.push_back(c);
    return true;
}

// readExamFile turns BrokenLayout into HeaderLayout and TooLong into TextTooLong.
enum class Parse
{
    Done,
    BrokenLayout,
    TooLong,
};

// Parses the header into `exam` (its fields, measured values and marked points), listing cut texts
// in `cut` (or the refused one in `refused`).
Parse parseHeader(QByteArrayView header, domain::Exam& exam, std::vector<CutText>& cut, CutText& refused)
{
    // Fields and value cells share one tokenizer. Each takes exactly one closed token, in the
    // order buildExamFile writes them.
    Tokenizer tokens(header, ';');
    for (const ExamField* field : ExamField::fileFields()) {
        const auto token = tokens.next(true);
        if (!token)
            return Parse::BrokenLayout;
        // A Byte field must be a number from 0 to 255 and is kept as its decimal text, so "300"
        // breaks the layout.
        if (field->kind == FieldKind::Byte) {
            const auto n = toNumber(*token);
            if (!n || *n < 0 || *n > 255)
                return Parse::BrokenLayout;
            format::setFieldText(exam, field->id, QString::number(*n));
            continue;
        }
        const QString read = format::fromNull(fromCp1252(*token));
        // Measure fields are converted before the length check, so the capacity applies to the
        // converted text.
        const QString text = field->measure ? format::measureText(read) : read;
        if (!fitText(*field, text, cut, refused))
            return Parse::TooLong;
        // Texts that were allowed to pass are cut here to the field's capacity.
        format::setFieldText(exam, field->id, text.left(field->capacity));
    }

    format::ValueTable table;
    // Every cell is shaped by format::cell. Only the longest cell is reported, once, under
    // "TabelaValores", and only when it is wider than kCellWidth.
    int longestCell = 0;
    for (auto& row : table) {
        for (QString& cell : row) {
            const auto token = tokens.next(true);
            if (!token)
                return Parse::BrokenLayout;
            const QString text = format::fromNull(fromCp1252(*token));
            longestCell = std::max(longestCell, int(text.size()));
            cell = format::cell(text);
        }
    }
    if (longestCell > format::kCellWidth)
        cut.push_back({QStringLiteral("TabelaValores"), longestCell, format::kCellWidth});
    // This assignment replaces the whole measurements value, points included, so the point block
    // has to be read after it.
    exam.measurements = format::measurementsFrom(table);

    // Sections: the line feed before the first marker is skipped, then marker, text, marker...
    qsizetype pos = header.indexOf('[', tokens.position());
    // Any bytes between the last separator and the first '[' (the line feed) are skipped.
    if (pos < 0)
        return Parse::BrokenLayout;
    ++pos;
    // The name must run exactly from pos to the next ']'. On success, pos moves past that ']'.
    const auto marker = [&](QByteArrayView name) {
        const qsizetype close = header.indexOf(']', pos);
        if (close < 0 || header.sliced(pos, close - pos) != name)
            return false;
        pos = close + 1;
        return true;
    };
    // A section's text runs up to the next '[', so a '[' inside it would end it early. pos is left
    // just past that '[' so that the next marker can follow.
    const auto section = [&](const ExamField& field) {
        const qsizetype open = header.indexOf('[', pos);
        if (open < 0)
            return false;
        const QString text = format::fromNullSection(fromCp1252(header.sliced(pos, open - pos)));
        // Section texts tell nothing of whose exam it is: they are cut, never refused. The line
        // feed before the next marker is the layout's, not the writer's: a text as long as its
        // field, with it, was not cut short; the exam keeps it while it fits.
        fitText(field, text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text, cut, refused);
        format::setFieldText(exam, field.id, text.left(field.capacity));
        pos = open + 1;
        return true;
    };
    // The last section ends at the '[' that opens "[PARAMETROS]".
    for (const ExamField* field : ExamField::fileSections()) {
        if (!marker(QByteArrayView(field->fileSection)) || !section(*field))
            return Parse::BrokenLayout;
    }
    if (!marker("PARAMETROS"))
        return Parse::BrokenLayout;

    // "[@" and the point block, taken byte by byte whatever the bytes are.
    if (header.size() - pos < 2 + kPointBlockSize || header[pos] != '[' || header[pos + 1] != '@')
        return Parse::BrokenLayout;
    // The size check above guarantees kPointBlockSize bytes here. Bytes after the block are not
    // examined.
    const auto* block = reinterpret_cast<const std::uint8_t*>(header.data() + pos + 2);
    domain::PointTable& points = exam.measurements.points;
    for (int i = 0; i < Points::kRows * Points::kSlots; ++i) {
        // The low byte comes first, and the pair is read as signed 16-bit, so the bytes 0xFE, 0xFF
        // give -2.
        const auto value = std::int16_t(std::uint16_t(block[2 * i] | (block[2 * i + 1] << 8)));
        // i runs row by row: row i / kSlots, slot i % kSlots.
        points.v[i / Points::kSlots][i % Points::kSlots] = value;
    }

    // A file without the body-mass index (an earlier version wrote "0") has it from the weight and
    // height it holds; a given index is kept as the file has it.
    if (format::fieldText(exam, ExamFieldId::IMC).isEmpty()) {
        // When the weight and height give no index, IMC stays empty.
        const std::optional<int> index =
            domain::bodyMassIndex(exam.clinical.weightKg, exam.clinical.heightCm);
        if (index)
            format::setFieldText(exam, ExamFieldId::IMC, format::alignedNumber(*index));
    }
    return Parse::Done;
}

} // namespace

// Each cut text becomes "field (length..., kept...)", and the parts are joined with "; ". An empty
// list gives the prefix alone.
QString cutTextsNotice(const std::vector<CutText>& cut)
{
    QStringList parts;
    for (const CutText& c : cut)
        parts.append(QStringLiteral("%1 (%2 caracteres, mantidos os primeiros %3)")
                         .arg(c.field)
                         .arg(c.length)
                         .arg(c.kept));
    return QStringLiteral("Texto maior que o campo, cortado: ") + parts.join(QStringLiteral("; "));
}

QString trimmedText(const QString& text)
{
    return format::trimmed(text);
}

// Byte fields are skipped, and the rest keep fileFields order.
std::vector<ExamFileField> examFileTextFields(const domain::Exam& exam)
{
    std::vector<ExamFileField> fields;
    for (const ExamField* field : ExamField::fileFields()) {
        if (field->kind != FieldKind::Byte)
            fields.push_back({field->name, format::fieldText(exam, field->id)});
    }
    return fields;
}

std::vector<ExamFileField> examFileTextFields(const ExamData& exam)
{
    // The record is converted first, so the texts are the ones the exam holds.
    return examFileTextFields(examFrom(exam));
}

domain::Recording recordingOf(const LeadSamples& samples)
{
    domain::Recording recording;
    // The buffer is left uninitialized, so copyRecording must fill all recordingSize() bytes.
    recording.bytes = QByteArray(samples.recordingSize(), Qt::Uninitialized);
    samples.copyRecording(reinterpret_cast<std::uint8_t*>(recording.bytes.data()));
    return recording;
}

QByteArray buildExamFile(const domain::Exam& exam, const domain::Recording& recording)
{
    QByteArray header;
    // Each field becomes one token ended by ';', in the order parseHeader reads them.
    // Edge::ExamFile picks each text's file form.
    for (const ExamField* field : ExamField::fileFields()) {
        header += toCp1252(format::fieldText(exam, field->id, format::Edge::ExamFile));
        header += ';';
    }
    for (const auto& row : format::valueTable(exam.measurements)) {
        for (const QString& cell : row) {
            header += toCp1252(format::fileField(format::cell(cell), true));
            header += ';';
        }
    }
    for (const ExamField* field : ExamField::fileSections()) {
        header += "\n[" + QByteArray(field->fileSection) + ']' +
                  toCp1252(format::fieldText(exam, field->id, format::Edge::ExamFile));
    }
    header += "\n[PARAMETROS][@";
    for (const auto& row : exam.measurements.points.v) {
        for (const std::int32_t value : row) {
            // Only the low 16 bits are written, low byte first. The reader sign-extends them, so a
            // value comes back unchanged only within the signed 16-bit range.
            header += char(value & 0xFF);
            header += char((value >> 8) & 0xFF);
        }
    }
    // The header ends here. The [CRC] line states the length of everything appended up to this
    // point.
    header += "]/n[CURVA]";

    const QByteArray& ecg = recording.bytes;

    const auto checksum = [](const QByteArray& b) {
        return examChecksum(-1, reinterpret_cast<const std::uint8_t*>(b.constData()),
                            std::uint32_t(b.size()));
    };
    QByteArray file;
    // The 64 spare bytes leave room for the two count lines.
    file.reserve(header.size() + ecg.size() + 64);
    // Example: a 1500-byte header gives "[CRC];1500;<checksum>;\n". The [ECG] line does the same
    // for the recording.
    file += "[CRC];" + QByteArray::number(header.size()) + ';' + QByteArray::number(checksum(header)) + ";\n";
    file += "[ECG];" + QByteArray::number(ecg.size()) + ';' + QByteArray::number(checksum(ecg)) + ";\n";
    file += header;
    file += ecg;
    return file;
}

QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const domain::Recording& recording)
{
    domain::Exam e = examFrom(exam);
    // The point table passed in replaces whatever points examFrom gave.
    e.measurements.points.v = points.v;
    return buildExamFile(e, recording);
}

QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const LeadSamples& samples)
{
    return buildExamFile(exam, points, recordingOf(samples));
}

ResultOf<ExamFileContents, StorageFailure> readExamFile(const QByteArray& bytes)
{
    const QByteArrayView all(bytes);
    qsizetype pos = 0;
    // Both count lines are read in sequence, with pos moving past each one.
    const CountLine headerLine = readCountLine(all, pos, "[CRC]");
    if (headerLine.length < 0)
        return StorageFailure::HeaderLength;
    const CountLine ecgLine = readCountLine(all, pos, "[ECG]");
    if (ecgLine.length < 0)
        return StorageFailure::EcgLength;
    // The length is compared with the bytes left, not added to pos, so a huge stated length cannot
    // overflow.
    if (headerLine.length > all.size() - pos)
        return StorageFailure::HeaderLength;
    const QByteArrayView header = all.sliced(pos, headerLine.length);
    pos += headerLine.length;
    // The header checksum is checked before any parsing.
    if (!checksumMatches(header, headerLine.checksum))
        return StorageFailure::HeaderChecksum;

    // The result is built in place, so parseHeader fills its contents directly.
    ResultOf<ExamFileContents, StorageFailure> read = ExamFileContents{};
    ExamFileContents& contents = read.value();
    CutText refused;
    switch (parseHeader(header, contents.exam, contents.cut, refused)) {
    case Parse::Done:
        break;
    case Parse::BrokenLayout:
        return StorageFailure::HeaderLayout;
    case Parse::TooLong:
        return {StorageFailure::TextTooLong, QStringLiteral("%1 com %2 caracteres (máximo %3)")
                                                 .arg(refused.field)
                                                 .arg(refused.length)
                                                 .arg(refused.kept)};
    }

    // The ECG length is checked only after the header has been parsed, and it is capped at
    // kMaxBytes. Bytes after the ECG section are not examined.
    if (ecgLine.length > domain::Recording::kMaxBytes || ecgLine.length > all.size() - pos)
        return StorageFailure::EcgLength;
    const QByteArrayView ecg = all.sliced(pos, ecgLine.length);
    if (!checksumMatches(ecg, ecgLine.checksum))
        return StorageFailure::EcgChecksum;
    // The bytes are copied out of the view, since the input belongs to the caller.
    contents.recording.bytes = ecg.toByteArray();
    contents.ecgLength = int(ecg.size());
    return read;
}

ResultOf<int, StorageFailure> readExamFile(const QByteArray& bytes, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut)
{
    // On any failure, the outputs are left untouched, because every assignment comes after this
    // check.
    ResultOf<ExamFileContents, StorageFailure> read = readExamFile(bytes);
    if (!read)
        return read.status();
    ExamFileContents& contents = read.value();
    // The record keeps its patient and the open exam's flags; every field and cell is the file's.
    const std::int32_t patient = exam.idPaciente;
    recordFrom(contents.exam, exam);
    exam.idPaciente = patient;
    // The collection stamp takes the date, then the time, so it ends holding the time.
    for (const ExamField* field : ExamField::fileFields()) {
        if (field->collectionStamp)
            exam.CarimboColeta = format::fieldText(contents.exam, field->id);
    }
    points.v = contents.exam.measurements.points.v;
    recording = std::move(contents.recording);
    // `cut` is optional. When it is null, the cut list is dropped.
    if (cut)
        *cut = std::move(contents.cut);
    return contents.ecgLength;
}

namespace {

// A file's bytes for the reader, refused when it cannot be opened or is longer than any exam file.
ResultOf<QByteArray, StorageFailure> examFileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is refused with the system's error text.
    if (!file.open(QIODevice::ReadOnly))
        return {StorageFailure::ExamFileUnreadable, file.errorString()};
    if (file.size() > kMaxExamFileSize)
        return StorageFailure::HeaderLength;
    // At most one byte beyond the limit is read, so content that goes past what size() reported is
    // still refused without reading all of it.
    QByteArray bytes = file.read(kMaxExamFileSize + 1);
    if (bytes.size() > kMaxExamFileSize)
        return StorageFailure::HeaderLength;
    return bytes;
}

} // namespace

ResultOf<ExamFileContents, StorageFailure> readExamFile(const QString& path)
{
    const ResultOf<QByteArray, StorageFailure> bytes = examFileBytes(path);
    if (!bytes)
        return bytes.status();
    return readExamFile(bytes.value());
}

ResultOf<int, StorageFailure> readExamFile(const QString& path, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut)
{
    const ResultOf<QByteArray, StorageFailure> bytes = examFileBytes(path);
    if (!bytes)
        return bytes.status();
    return readExamFile(bytes.value(), exam, points, recording, cut);
}

Result<StorageFailure> saveExamFile(const QString& path, const QByteArray& bytes)
{
    // Patient data: readable by this user alone, whatever an earlier file of that name allowed.
    if (const Result<FileWriteFailure> saved = writeFileSafely(path, bytes, FileAccess::OwnerOnly); !saved)
        return {StorageFailure::ExamFileUnwritable, saved.detail()};
    return {};
}

bool isPatientDataComplete(const QString& name, const QString& age)
{
    // A three-character name fails, as does any name with an empty age.
    return name.size() >= 4 && !age.isEmpty();
}

QString defaultExamFileName(const QString& examNumber, const QString& patientName)
{
    // The number and the name are joined with no separator before being made safe.
    return safeFileName(examNumber + patientName);
}

QString examFilePath(const QString& chosenPath)
{
    // This takes the last slash of either kind, or -1 when there is none, which leaves the folders
    // empty and the name whole.
    const qsizetype slash =
        std::max(chosenPath.lastIndexOf(QLatin1Char('/')), chosenPath.lastIndexOf(QLatin1Char('\\')));
    const QString folders = chosenPath.left(slash + 1);
    QString name = chosenPath.mid(slash + 1);
    // The name is cut at its first '.', so "a.b.txt" in "C:\exames\" becomes "C:\exames\a.crv".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folders + name + QStringLiteral(".crv");
}

} // namespace quorvex
