#include "storage/examfile.h"

#include "capture/leadsamples.h"
#include "platform/safefilewrite.h"
#include "storage/clinicalvalues.h"
#include "storage/cp1252.h"
#include "storage/examchecksum.h"
#include "storage/examfield.h"
#include "storage/recordadapter.h"
#include "storage/safefilename.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace quorvex {

namespace {

constexpr int kPointBlockSize = PointTable::kRows * PointTable::kSlots * 2;
// The longest count line that is read, line feed included.
constexpr qsizetype kMaxLineLength = 99;
constexpr QByteArrayView kNull = "(null)";

QByteArray orNull(QByteArray bytes)
{
    return bytes.isEmpty() ? kNull.toByteArray() : bytes;
}

// A field or value cell: ";" would split it into two tokens.
QByteArray fieldBytes(const QString& text, bool trim)
{
    QString t = trim ? trimmedText(text) : text;
    t.replace(QLatin1Char(';'), QLatin1Char(','));
    return orNull(toCp1252(t));
}

// A section text: "[" and "]" would be taken for a marker.
QByteArray sectionBytes(const QString& text)
{
    QString t = trimmedText(text);
    t.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return orNull(toCp1252(t));
}

QString fieldText(QByteArrayView token)
{
    return token == kNull ? QString() : fromCp1252(token);
}

QString sectionText(QByteArrayView piece)
{
    if (piece == kNull || piece == QByteArrayView("(null)\n"))
        return QString();
    return fromCp1252(piece);
}

// Tokens split at a separator, a run of separators counting as one (empty tokens never appear).
class Tokenizer
{
public:
    Tokenizer(QByteArrayView bytes, char separator) : m_bytes(bytes), m_separator(separator) {}

    // The next token, which must be closed by the separator when `closed` is asked for.
    std::optional<QByteArrayView> next(bool closed)
    {
        while (m_pos < m_bytes.size() && m_bytes[m_pos] == m_separator)
            ++m_pos;
        if (m_pos >= m_bytes.size())
            return std::nullopt;
        const qsizetype start = m_pos;
        const qsizetype end = m_bytes.indexOf(m_separator, start);
        if (end < 0) {
            if (closed)
                return std::nullopt;
            m_pos = m_bytes.size();
            return m_bytes.sliced(start);
        }
        m_pos = end + 1;
        return m_bytes.sliced(start, end - start);
    }
    qsizetype position() const { return m_pos; }

private:
    QByteArrayView m_bytes;
    char m_separator;
    qsizetype m_pos = 0;
};

std::optional<qint64> toNumber(QByteArrayView token)
{
    bool ok = false;
    const qint64 v = token.toByteArray().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// One count line: "[LABEL];length;checksum;\n".
struct CountLine
{
    qint64 length = -1;                   // -1: the line is unreadable
    std::optional<std::int32_t> checksum; // absent: not a number
};

CountLine readCountLine(QByteArrayView bytes, qsizetype& pos, QByteArrayView label)
{
    CountLine line;
    const QByteArrayView window = bytes.sliced(pos, std::min(kMaxLineLength, bytes.size() - pos));
    const qsizetype lf = window.indexOf('\n');
    if (lf < 0)
        return line;
    pos += lf + 1;
    Tokenizer tokens(window.first(lf), ';');
    const auto name = tokens.next(false);
    const auto length = tokens.next(false);
    const auto checksum = tokens.next(false);
    if (!name || *name != label || !length)
        return line;
    const auto n = toNumber(*length);
    if (!n || *n < 0)
        return line;
    line.length = *n;
    if (checksum) {
        const auto c = toNumber(*checksum);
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
    return stated && examChecksum(-1, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  std::uint32_t(bytes.size())) == *stated;
#endif
}

// A field's text as the open exam takes it: cut to the capacity and listed in `cut`, or refused
// (false) when the field tells whose exam it is.
bool fitText(const ExamField& field, const QString& text, std::vector<CutText>& cut, CutText& refused)
{
    if (text.size() <= field.capacity)
        return true;
    const CutText c{QString::fromLatin1(field.name), int(text.size()), field.capacity};
    if (field.identifies) {
        refused = c;
        return false;
    }
    cut.push_back(c);
    return true;
}

enum class Parse
{
    Done,
    BrokenLayout,
    TooLong,
};

// Parses the header into `exam` and `points`, listing cut texts in `cut` (or the refused one in
// `refused`).
Parse parseHeader(QByteArrayView header, ExamData& exam, PointTable& points, std::vector<CutText>& cut,
                  CutText& refused)
{
    Tokenizer tokens(header, ';');
    for (const ExamField* field : ExamField::fileFields()) {
        const auto token = tokens.next(true);
        if (!token)
            return Parse::BrokenLayout;
        if (field->byte) {
            const auto n = toNumber(*token);
            if (!n || *n < 0 || *n > 255)
                return Parse::BrokenLayout;
            exam.*field->byte = std::uint8_t(*n);
            continue;
        }
        const QString text = field->measure ? measureText(fieldText(*token)) : fieldText(*token);
        if (!fitText(*field, text, cut, refused))
            return Parse::TooLong;
        field->setText(exam, text);
        // The collection stamp takes the date, then the time, so it ends holding the time.
        if (field->collectionStamp)
            exam.CarimboColeta = text;
    }

    int longestCell = 0;
    for (auto& row : exam.TabelaValores) {
        for (auto& cell : row) {
            const auto token = tokens.next(true);
            if (!token)
                return Parse::BrokenLayout;
            const QString text = fieldText(*token);
            longestCell = std::max(longestCell, int(text.size()));
            cell = text;
        }
    }
    if (longestCell > ExamData::Cell::kCapacity)
        cut.push_back({QStringLiteral("TabelaValores"), longestCell, ExamData::Cell::kCapacity});

    // Sections: the line feed before the first marker is skipped, then marker, text, marker...
    qsizetype pos = header.indexOf('[', tokens.position());
    if (pos < 0)
        return Parse::BrokenLayout;
    ++pos;
    const auto marker = [&](QByteArrayView name) {
        const qsizetype close = header.indexOf(']', pos);
        if (close < 0 || header.sliced(pos, close - pos) != name)
            return false;
        pos = close + 1;
        return true;
    };
    const auto section = [&](const ExamField& field) {
        const qsizetype open = header.indexOf('[', pos);
        if (open < 0)
            return false;
        const QString text = sectionText(header.sliced(pos, open - pos));
        // Section texts tell nothing of whose exam it is: they are cut, never refused. The line
        // feed before the next marker is the layout's, not the writer's: a text as long as its
        // field, with it, was not cut short.
        fitText(field, text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text, cut, refused);
        field.setText(exam, text);
        pos = open + 1;
        return true;
    };
    for (const ExamField* field : ExamField::fileSections()) {
        if (!marker(QByteArrayView(field->fileSection)) || !section(*field))
            return Parse::BrokenLayout;
    }
    if (!marker("PARAMETROS"))
        return Parse::BrokenLayout;

    // "[@" and the point block, taken byte by byte whatever the bytes are.
    if (header.size() - pos < 2 + kPointBlockSize || header[pos] != '[' || header[pos + 1] != '@')
        return Parse::BrokenLayout;
    const auto* block = reinterpret_cast<const std::uint8_t*>(header.data() + pos + 2);
    for (int i = 0; i < PointTable::kRows * PointTable::kSlots; ++i) {
        const auto value = std::int16_t(std::uint16_t(block[2 * i] | (block[2 * i + 1] << 8)));
        points.v[i / PointTable::kSlots][i % PointTable::kSlots] = value;
    }
    return Parse::Done;
}

} // namespace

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
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

std::vector<ExamFileField> examFileTextFields(const ExamData& exam)
{
    std::vector<ExamFileField> fields;
    for (const ExamField* field : ExamField::fileFields()) {
        if (field->text)
            fields.push_back({field->name, field->text(exam)});
    }
    return fields;
}

domain::Recording recordingOf(const LeadSamples& samples)
{
    domain::Recording recording;
    recording.bytes = QByteArray(samples.recordingSize(), Qt::Uninitialized);
    samples.copyRecording(reinterpret_cast<std::uint8_t*>(recording.bytes.data()));
    return recording;
}

QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const LeadSamples& samples)
{
    return buildExamFile(exam, points, recordingOf(samples));
}

QByteArray buildExamFile(const ExamData& exam, const PointTable& points, const domain::Recording& recording)
{
    QByteArray header;
    for (const ExamField* field : ExamField::fileFields()) {
        header += field->byte ? QByteArray::number(exam.*field->byte)
                              : fieldBytes(field->text(exam), field->trimmedInFile);
        header += ';';
    }
    for (const auto& row : exam.TabelaValores) {
        for (const auto& cell : row) {
            header += fieldBytes(cell.text(), true);
            header += ';';
        }
    }
    for (const ExamField* field : ExamField::fileSections())
        header += "\n[" + QByteArray(field->fileSection) + ']' + sectionBytes(field->text(exam));
    header += "\n[PARAMETROS][@";
    for (const auto& row : points.v) {
        for (const std::int32_t value : row) {
            header += char(value & 0xFF);
            header += char((value >> 8) & 0xFF);
        }
    }
    header += "]/n[CURVA]";

    const QByteArray& ecg = recording.bytes;

    const auto checksum = [](const QByteArray& b) {
        return examChecksum(-1, reinterpret_cast<const std::uint8_t*>(b.constData()),
                            std::uint32_t(b.size()));
    };
    QByteArray file;
    file.reserve(header.size() + ecg.size() + 64);
    file += "[CRC];" + QByteArray::number(header.size()) + ';' + QByteArray::number(checksum(header)) + ";\n";
    file += "[ECG];" + QByteArray::number(ecg.size()) + ';' + QByteArray::number(checksum(ecg)) + ";\n";
    file += header;
    file += ecg;
    return file;
}

ResultOf<int, StorageFailure> readExamFile(const QByteArray& bytes, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut)
{
    const QByteArrayView all(bytes);
    qsizetype pos = 0;
    const CountLine headerLine = readCountLine(all, pos, "[CRC]");
    if (headerLine.length < 0)
        return StorageFailure::HeaderLength;
    const CountLine ecgLine = readCountLine(all, pos, "[ECG]");
    if (ecgLine.length < 0)
        return StorageFailure::EcgLength;
    if (headerLine.length > all.size() - pos)
        return StorageFailure::HeaderLength;
    const QByteArrayView header = all.sliced(pos, headerLine.length);
    pos += headerLine.length;
    if (!checksumMatches(header, headerLine.checksum))
        return StorageFailure::HeaderChecksum;

    // Parsed into copies: the open exam changes only once the whole file has proved sound.
    ExamData newExam = exam;
    PointTable newPoints;
    std::vector<CutText> newCut;
    CutText refused;
    switch (parseHeader(header, newExam, newPoints, newCut, refused)) {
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
    // A file without the body-mass index (an earlier version wrote "0") has it from the weight and
    // height it holds; a given index is kept as the file has it.
    if (newExam.IMC.isEmpty())
        newExam.IMC = bodyMassIndexText(newExam.Peso, newExam.Altura);

    if (ecgLine.length > domain::Recording::kMaxBytes || ecgLine.length > all.size() - pos)
        return StorageFailure::EcgLength;
    const QByteArrayView ecg = all.sliced(pos, ecgLine.length);
    if (!checksumMatches(ecg, ecgLine.checksum))
        return StorageFailure::EcgChecksum;

    exam = std::move(newExam);
    points = newPoints;
    recording.bytes = ecg.toByteArray();
    if (cut)
        *cut = std::move(newCut);

    return int(ecg.size());
}

namespace {

// A file's bytes for the reader, refused when it cannot be opened or is longer than any exam file.
ResultOf<QByteArray, StorageFailure> examFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {StorageFailure::ExamFileUnreadable, file.errorString()};
    if (file.size() > kMaxExamFileSize)
        return StorageFailure::HeaderLength;
    QByteArray bytes = file.read(kMaxExamFileSize + 1);
    if (bytes.size() > kMaxExamFileSize)
        return StorageFailure::HeaderLength;
    return bytes;
}

} // namespace

ResultOf<int, StorageFailure> readExamFile(const QString& path, ExamData& exam, PointTable& points,
                                           domain::Recording& recording, std::vector<CutText>* cut)
{
    const ResultOf<QByteArray, StorageFailure> bytes = examFileBytes(path);
    if (!bytes)
        return bytes.status();
    return readExamFile(bytes.value(), exam, points, recording, cut);
}

QByteArray buildExamFile(const domain::Exam& exam, const domain::Recording& recording)
{
    ExamData record;
    recordFrom(exam, record);
    PointTable points;
    points.v = exam.measurements.points.v;
    return buildExamFile(record, points, recording);
}

ResultOf<ExamFileContents, StorageFailure> readExamFile(const QByteArray& bytes)
{
    ExamData record;
    PointTable points;
    ExamFileContents contents;
    const ResultOf<int, StorageFailure> read =
        readExamFile(bytes, record, points, contents.recording, &contents.cut);
    if (!read)
        return read.status();
    contents.exam = examFrom(record);
    contents.exam.measurements.points.v = points.v;
    contents.ecgLength = read.value();
    return contents;
}

ResultOf<ExamFileContents, StorageFailure> readExamFile(const QString& path)
{
    const ResultOf<QByteArray, StorageFailure> bytes = examFileBytes(path);
    if (!bytes)
        return bytes.status();
    return readExamFile(bytes.value());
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
    return name.size() >= 4 && !age.isEmpty();
}

QString defaultExamFileName(const QString& examNumber, const QString& patientName)
{
    return safeFileName(examNumber + patientName);
}

QString examFilePath(const QString& chosenPath)
{
    const qsizetype slash =
        std::max(chosenPath.lastIndexOf(QLatin1Char('/')), chosenPath.lastIndexOf(QLatin1Char('\\')));
    const QString folders = chosenPath.left(slash + 1);
    QString name = chosenPath.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return folders + name + QStringLiteral(".crv");
}

} // namespace quorvex
