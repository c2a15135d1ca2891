#include "export/scpecgwriter.h"

#include "export/exportfile.h"
#include "export/leadcodes.h"
#include "export/plaintext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace quorvex {

namespace {

constexpr int kSectionHeaderSize = 16;
constexpr int kProtocolVersion = 20; // 2.0
constexpr int kPointerEntries = 12;  // sections 0..11 are always listed

// Section 1 tags.
enum Tag : std::uint8_t
{
    LastName = 0,
    PatientId = 2,
    Age = 4,
    DateOfBirth = 5,
    Height = 6,
    Weight = 7,
    Sex = 8,
    SystolicPressure = 11,
    DiastolicPressure = 12,
    AcquiringDevice = 14,
    ReferringPhysician = 20,
    ConfirmingPhysician = 21,
    Technician = 22,
    AcquisitionDate = 25,
    AcquisitionTime = 26,
    FreeText = 30,
    SequenceNumber = 31,
    MedicalHistory = 35,
    Terminator = 255
};

class LittleEndian
{
public:
    explicit LittleEndian(QByteArray& out) : m_out(out) {}
    void u8(int v) { m_out += char(v & 0xFF); }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v)
    {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    }

private:
    QByteArray& m_out;
};

// The length of a tag's value is two bytes.
constexpr int kMaxTagLength = 0xFFFF;

void putTag(QByteArray& s, Tag tag, const QByteArray& value)
{
    LittleEndian le(s);
    le.u8(tag);
    le.u16(int(value.size()));
    s += value;
}

// How each text of the header is written: its longest value in bytes with the closing NUL, and
// whether it keeps its line breaks (the report and the clinical data) or is one line. Names and
// identifiers keep to the lengths readers hold (a patient identifier of 40 bytes); the long texts
// to the tag's two-byte length.
struct TextRule
{
    Tag tag;
    int maxBytes;
    LineBreaks lineBreaks;
};

constexpr TextRule kTextRules[] = {
    {LastName, 64, LineBreaks::None},           {PatientId, 40, LineBreaks::None},
    {ReferringPhysician, 64, LineBreaks::None}, {ConfirmingPhysician, 64, LineBreaks::None},
    {Technician, 64, LineBreaks::None},         {FreeText, kMaxTagLength, LineBreaks::Kept},
    {SequenceNumber, 64, LineBreaks::None},     {MedicalHistory, kMaxTagLength, LineBreaks::Kept},
};

// A text in ISO 8859-1, which the device identification declares (a character it lacks becomes
// "?"), without control characters (a NUL would end it early), ended by NUL, within its rule's
// length.
void putText(QByteArray& s, Tag tag, const QString& text, bool evenIfEmpty = false)
{
    constexpr TextRule kOneLine = {Terminator, 64, LineBreaks::None};
    const auto found = std::find_if(std::begin(kTextRules), std::end(kTextRules),
                                    [tag](const TextRule& r) { return r.tag == tag; });
    const TextRule* rule = found != std::end(kTextRules) ? found : &kOneLine;
    QByteArray value = printableText(text, rule->lineBreaks).toLatin1().left(rule->maxBytes - 1);
    if (rule->lineBreaks == LineBreaks::None)
        value = value.trimmed();
    if (value.isEmpty() && !evenIfEmpty)
        return;
    value += '\0';
    putTag(s, tag, value);
}

// A value of two bytes: 0 says "not given", so a number that rounds outside 1..65535 (or is no
// number) is left out rather than wrapped.
std::optional<int> twoByteValue(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double rounded = std::round(*value);
    if (rounded < 1 || rounded > 0xFFFF)
        return std::nullopt;
    return int(rounded);
}

QByteArray date(const QDate& d)
{
    QByteArray v;
    LittleEndian le(v);
    le.u16(d.year());
    le.u8(d.month());
    le.u8(d.day());
    return v;
}

QByteArray valueWithUnit(int value, int unit)
{
    QByteArray v;
    LittleEndian le(v);
    le.u16(value);
    le.u8(unit);
    return v;
}

QByteArray acquiringDevice()
{
    QByteArray v;
    LittleEndian le(v);
    le.u16(0);                      // institution number
    le.u16(0);                      // department number
    le.u16(0);                      // device identifier
    le.u8(0);                       // device type: cart
    le.u8(255);                     // manufacturer: other
    v += QByteArray("QRVX\0\0", 6); // model description
    le.u8(kProtocolVersion);
    le.u8(0xA0); // compatibility level
    le.u8(0x01); // texts in ISO 8859-1
    le.u8(0xC0); // capabilities: acquire and store
    le.u8(0);    // mains frequency: not given
    v += QByteArray(16, '\0');
    const QByteArray programRevision = "1.0";
    le.u8(int(programRevision.size()) + 1);
    for (const QByteArray& text : {programRevision, QByteArray(), QByteArray("Quorvex"),
                                   QByteArray("Quorvex"), QByteArray("Quorvex")}) {
        v += text;
        v += '\0';
    }
    return v;
}

QByteArray headerSection(const ExportExam& exam)
{
    QByteArray s;
    putText(s, LastName, exam.patientName);
    putText(s, PatientId, exam.patientId, true);
    if (const std::optional<int> age = twoByteValue(exam.age)) {
        const int unit = exam.ageUnit == AgeUnit::Years ? 1 : exam.ageUnit == AgeUnit::Months ? 2 : 4;
        putTag(s, Age, valueWithUnit(*age, unit));
    }
    if (exam.birthDate.isValid())
        putTag(s, DateOfBirth, date(exam.birthDate));
    if (const std::optional<int> height = twoByteValue(exam.heightCm))
        putTag(s, Height, valueWithUnit(*height, 1)); // centimetres
    if (const std::optional<int> weight = twoByteValue(exam.weightKg))
        putTag(s, Weight, valueWithUnit(*weight, 1)); // kilograms
    putTag(s, Sex,
           QByteArray(1, char(exam.sex == PatientSex::Male     ? 1
                              : exam.sex == PatientSex::Female ? 2
                                                               : 0)));
    for (const auto& [tag, pressure] :
         {std::pair{SystolicPressure, exam.systolicMmHg}, std::pair{DiastolicPressure, exam.diastolicMmHg}}) {
        if (const std::optional<int> mmHg = twoByteValue(pressure)) {
            QByteArray v;
            LittleEndian(v).u16(*mmHg);
            putTag(s, tag, v);
        }
    }
    putTag(s, AcquiringDevice, acquiringDevice());
    putText(s, ReferringPhysician, exam.requestingPhysician);
    putText(s, ConfirmingPhysician, exam.reportingPhysician);
    putText(s, Technician, exam.recordedBy);

    const QDateTime at = exam.startTime();
    putTag(s, AcquisitionDate, date(at.date()));
    QByteArray time;
    LittleEndian t(time);
    t.u8(at.time().hour());
    t.u8(at.time().minute());
    t.u8(at.time().second());
    putTag(s, AcquisitionTime, time);
    putText(s, FreeText, exam.reportText);
    putText(s, SequenceNumber, exam.examNumber);
    putText(s, MedicalHistory, exam.clinicalData);
    putTag(s, Terminator, {});
    return s;
}

QByteArray leadSection(const ExportExam& exam)
{
    QByteArray s;
    LittleEndian le(s);
    le.u8(kLeadCount);
    le.u8(0x04 | (kLeadCount << 3)); // all leads recorded together, no reference beat subtracted
    for (const LeadCode& code : kLeadCodes) {
        le.u32(1);
        le.u32(std::uint32_t(exam.frames));
        le.u8(code.mdcCode);
    }
    return s;
}

QByteArray rhythmSection(const ExportExam& exam)
{
    QByteArray s;
    s.reserve(8 + 2 * kLeadCount + 2 * kLeadCount * exam.frames);
    LittleEndian le(s);
    le.u16(exam.microvoltsPerCount() * 1000); // nanovolts per step
    le.u16(kScpSampleIntervalMicroseconds);
    le.u8(0); // no difference data
    le.u8(0); // no bimodal compression
    for (int k = 0; k < kLeadCount; ++k)
        le.u16(2 * exam.frames);
    // The samples, lead after lead, as little-endian 16-bit values.
    const qsizetype start = s.size();
    s.resize(start + 2 * qsizetype(exam.samples.size()));
    char* out = s.data() + start;
    for (const std::int16_t v : exam.samples) {
        *out++ = char(v & 0xFF);
        *out++ = char((v >> 8) & 0xFF);
    }
    return s;
}

// A section: its header (CRC, number, length, versions) before the body, padded to an even length.
QByteArray section(int number, QByteArray body)
{
    if (body.size() % 2 != 0)
        body += '\0';
    QByteArray s;
    s.reserve(kSectionHeaderSize + body.size());
    LittleEndian le(s);
    le.u16(0); // CRC, filled in below
    le.u16(number);
    le.u32(std::uint32_t(kSectionHeaderSize + body.size()));
    le.u8(kProtocolVersion);
    le.u8(kProtocolVersion);
    s += number == 0 ? QByteArray("SCPECG") : QByteArray(6, '\0');
    s += body;
    const std::uint16_t crc = scpCrc(s.constData() + 2, s.size() - 2);
    s[0] = char(crc & 0xFF);
    s[1] = char(crc >> 8);
    return s;
}

} // namespace

std::uint16_t scpCrc(const char* data, qsizetype size)
{
    // One table step per byte: the CRC of every byte value, shifted through the polynomial.
    static constexpr std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int b = 0; b < 256; ++b) {
            auto crc = std::uint16_t(b << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
            t[std::size_t(b)] = crc;
        }
        return t;
    }();
    std::uint16_t crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i)
        crc = std::uint16_t((crc << 8) ^ table[(crc >> 8) ^ std::uint8_t(data[i])]);
    return crc;
}

QByteArray scpEcgBytes(const ExportExam& exam)
{
    const std::array<QByteArray, 3> data = {section(1, headerSection(exam)), section(3, leadSection(exam)),
                                            section(6, rhythmSection(exam))};
    const std::array<int, 3> numbers = {1, 3, 6};

    // Section 0 lists sections 0..11 with their lengths and 1-based positions in the record.
    constexpr int kRecordHeader = 6;
    constexpr int kPointerSection = kSectionHeaderSize + kPointerEntries * 10;
    QByteArray pointers;
    LittleEndian le(pointers);
    qsizetype position = kRecordHeader + kPointerSection + 1;
    for (int id = 0; id < kPointerEntries; ++id) {
        le.u16(id);
        if (id == 0) {
            le.u32(kPointerSection);
            le.u32(kRecordHeader + 1);
            continue;
        }
        const auto found = std::find(numbers.begin(), numbers.end(), id);
        if (found == numbers.end()) {
            le.u32(0);
            le.u32(0);
            continue;
        }
        const QByteArray& s = data[std::size_t(found - numbers.begin())];
        le.u32(std::uint32_t(s.size()));
        le.u32(std::uint32_t(position));
        position += s.size();
    }

    QByteArray record;
    record.reserve(position);
    LittleEndian r(record);
    r.u16(0); // CRC of the record, filled in below
    r.u32(std::uint32_t(position - 1));
    record += section(0, pointers);
    for (const QByteArray& s : data)
        record += s;
    const std::uint16_t crc = scpCrc(record.constData() + 2, record.size() - 2);
    record[0] = char(crc & 0xFF);
    record[1] = char(crc >> 8);
    return record;
}

Result<ExportFailure> writeScpEcg(const ExportExam& exam, const QString& path)
{
    if (Result<ExportFailure> check = checkExportable(exam); !check)
        return check;
    return saveExportFile(path, scpEcgBytes(exam));
}

} // namespace quorvex
