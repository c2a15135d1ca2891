#include "export/edfwriter.h"

#include "export/exportfile.h"
#include "export/leadcodes.h"
#include "export/plaintext.h"

#include <QLocale>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace quorvex {

namespace {

constexpr int kDigitalMin = -512;
constexpr int kDigitalMax = 511;
constexpr int kSignals = kLeadCount + 1;
// Room for the record's time stamp and the end-of-recording annotation (2 bytes per sample).
constexpr int kAnnotationSamples = 40;
// The width of the patient and recording identification fields.
constexpr int kIdentificationWidth = 80;

// A header field: the text cut or filled with blanks to its width.
void field(QByteArray& header, const QByteArray& text, int width)
{
    header += text.left(width).leftJustified(width, ' ');
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 8);
}

// EDF+ dates in subfields: "02-MAR-2002" (English month names whatever the machine's language).
QByteArray edfDate(const QDate& date)
{
    if (!date.isValid())
        return "X";
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy")).toUpper().toLatin1();
}

// A subfield: blanks become '_', an empty text is "X".
QByteArray subfield(const QString& text)
{
    const QByteArray t = asciiText(text, '_');
    return t.isEmpty() ? QByteArray("X") : t;
}

// Subfields joined by blanks within a header field's width: while they are too long, the longest
// of those that may give way loses its last character (none goes below one), so no subfield is
// ever lost to another.
QByteArray fitSubfields(std::vector<QByteArray> parts, std::initializer_list<std::size_t> givingWay,
                        int width)
{
    const auto joinedSize = [&parts] {
        qsizetype size = qsizetype(parts.size()) - 1;
        for (const QByteArray& p : parts)
            size += p.size();
        return size;
    };
    for (qsizetype excess = joinedSize() - width; excess > 0; --excess) {
        std::size_t longest = *givingWay.begin();
        for (const std::size_t i : givingWay)
            if (parts[i].size() > parts[longest].size())
                longest = i;
        if (parts[longest].size() <= 1)
            break;
        parts[longest].chop(1);
    }
    QByteArray joined = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i)
        joined += ' ' + parts[i];
    return joined;
}

// Patient code, sex, birth date and name; the name and then the code give way.
QByteArray patientField(const ExportExam& exam)
{
    const char* sex = exam.sex == PatientSex::Male ? "M" : exam.sex == PatientSex::Female ? "F" : "X";
    return fitSubfields({subfield(exam.patientId), sex, edfDate(exam.birthDate), subfield(exam.patientName)},
                        {3, 0}, kIdentificationWidth);
}

// "Startdate", the collection date, the exam number, the technician and the equipment; the exam
// number and the technician's name give way.
QByteArray recordingField(const ExportExam& exam)
{
    return fitSubfields({"Startdate", edfDate(exam.recordedAt.date()), subfield(exam.examNumber),
                         subfield(exam.recordedBy), "Quorvex"},
                        {3, 2}, kIdentificationWidth);
}

// The start date field: "dd.mm.yy", where yy stands for 1985..2084; any other year is written "yy"
// and the recording field's Startdate alone gives the date.
QByteArray startDateField(const QDate& date)
{
    if (date.year() >= 1985 && date.year() <= 2084)
        return date.toString(QStringLiteral("dd.MM.yy")).toLatin1();
    return date.toString(QStringLiteral("dd.MM.")).toLatin1() + "yy";
}

// The time-keeping annotation of a record, then (in the last record) the end of the recording.
QByteArray annotations(int record, bool last, double endSeconds)
{
    QByteArray tal = '+' + QByteArray::number(record) + "\x14\x14";
    tal += '\0';
    if (last) {
        tal += '+' + QByteArray::number(endSeconds, 'f', 6) + '\x14' + kRecordingEndAnnotation + '\x14';
        tal += '\0';
    }
    return tal.leftJustified(kAnnotationSamples * 2, '\0', true);
}

} // namespace

QByteArray edfBytes(const ExportExam& exam)
{
    const int records = (exam.frames + kSamplesPerSecond - 1) / kSamplesPerSecond;
    const int uv = exam.microvoltsPerCount();
    const QDateTime start = exam.startTime();

    QByteArray h;
    h.reserve(256 * (kSignals + 1));
    field(h, "0", 8);
    field(h, patientField(exam), kIdentificationWidth);
    field(h, recordingField(exam), kIdentificationWidth);
    field(h, startDateField(start.date()), 8);
    field(h, start.toString(QStringLiteral("HH.mm.ss")).toLatin1(), 8);
    field(h, QByteArray::number(256 * (kSignals + 1)), 8);
    field(h, "EDF+C", 44);
    field(h, QByteArray::number(records), 8);
    field(h, "1", 8);
    field(h, QByteArray::number(kSignals), 4);

    const QByteArray prefilter = "Filtro do aparelho: ajuste " + QByteArray::number(exam.filterIndex);
    auto perSignal = [&h](const QByteArray& lead, const QByteArray& annotation, int width) {
        for (int k = 0; k < kLeadCount; ++k)
            field(h, lead, width);
        field(h, annotation, width);
    };
    for (const LeadCode& code : kLeadCodes)
        field(h, QByteArray("ECG ") + code.label, 16);
    field(h, "EDF Annotations", 16);
    perSignal("ECG electrode", "", 80);
    perSignal("uV", "", 8);
    perSignal(number(kDigitalMin * uv), "-1", 8);
    perSignal(number(kDigitalMax * uv), "1", 8);
    perSignal(QByteArray::number(kDigitalMin), "-32768", 8);
    perSignal(QByteArray::number(kDigitalMax), "32767", 8);
    perSignal(prefilter, "", 80);
    perSignal(QByteArray::number(kSamplesPerSecond), QByteArray::number(kAnnotationSamples), 8);
    perSignal("", "", 32);

    QByteArray out = h;
    out.reserve(h.size() + records * (kLeadCount * kSamplesPerSecond + kAnnotationSamples) * 2);
    for (int r = 0; r < records; ++r) {
        for (int k = 0; k < kLeadCount; ++k) {
            const qsizetype at = out.size();
            out.resize(at + 2 * kSamplesPerSecond);
            char* p = out.data() + at;
            for (int s = 0; s < kSamplesPerSecond; ++s) {
                const std::int16_t v =
                    exam.sample(leadAt(k), std::min(r * kSamplesPerSecond + s, exam.frames - 1));
                *p++ = char(v & 0xFF);
                *p++ = char((v >> 8) & 0xFF);
            }
        }
        out += annotations(r, r == records - 1, exam.durationSeconds());
    }
    return out;
}

Result<ExportFailure> writeEdf(const ExportExam& exam, const QString& path)
{
    if (Result<ExportFailure> check = checkExportable(exam); !check)
        return check;
    return saveExportFile(path, edfBytes(exam));
}

} // namespace quorvex
