// What a clinic types, or an exam file from elsewhere carries, may hold characters and numbers that
// a format cannot: delimiters, control characters, texts longer than a field, numbers past what a
// field holds, dates outside a format's years. Every format still writes only valid values; the
// files are read back by tools that share no code with the writers.
#include "export/edfwriter.h"
#include "export/exportformat.h"
#include "readers.h"
#include "syntheticexam.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace quorvex {
namespace {

QString repeated(const QString& text, int times)
{
    return text.repeated(times);
}

struct HostileCase
{
    const char* name;
    void (*apply)(ExportExam& exam);
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

const HostileCase kHostileCases[] = {
    {"delimiters",
     [](ExportExam& e) {
         e.patientName = QStringLiteral("Ana\\Maria^Lima=Ideográfico");
         e.patientId = QStringLiteral("123\\456");
         e.examNumber = QStringLiteral("2025\\00042");
         e.requestingPhysician = QStringLiteral("Dr. Paulo\\Dra. Rita");
         e.reportingPhysician = QStringLiteral("Reis^Otávio^^Dr.=");
         e.recordedBy = QStringLiteral("Ana\\Bia");
         e.reportText = QStringLiteral("Ritmo sinusal \\ eixo normal <&> \"aspas\"");
     }},
    {"control_characters",
     [](ExportExam& e) {
         const QString controls = QStringLiteral("\x01\x1b[31m\x7f") + QChar(0x85) + QChar(0) + QChar(0x0C);
         e.patientName = QStringLiteral("Ana") + controls + QStringLiteral("Lima\nSilva");
         e.patientId = QStringLiteral("123\t456") + controls;
         e.examNumber = QStringLiteral("2025") + controls;
         e.requestingPhysician = QStringLiteral("Dr.\rPaulo") + controls;
         e.reportingPhysician = controls + QStringLiteral("Dr. Reis");
         e.recordedBy = QStringLiteral("Ana") + controls;
         e.clinicalData = QStringLiteral("Dor\r\ntorácica") + controls;
         e.reportText = QStringLiteral("Ritmo sinusal.\nEixo normal.") + controls + QStringLiteral("Fim");
         e.results[Interval::QT] = {QStringLiteral("0.4\x01s"), 0.4};
     }},
    {"long_accented_texts",
     [](ExportExam& e) {
         e.patientName = repeated(QStringLiteral("ẽ"), 50);         // 150 bytes of UTF-8
         e.requestingPhysician = repeated(QStringLiteral("ã"), 50); // 100 bytes
         e.reportingPhysician = QStringLiteral("Dr. ") + repeated(QStringLiteral("ção "), 16);
         e.recordedBy = repeated(QStringLiteral("😀"), 20); // 80 bytes, 4 each
         e.patientId = repeated(QStringLiteral("é"), 40);
         e.examNumber = repeated(QStringLiteral("ç"), 20); // 40 bytes
         e.reportText = repeated(QStringLiteral("Ritmo sinusal, eixo elétrico normal. "), 14) +
                        repeated(QStringLiteral("ẽ"), 500); // beyond 1024 bytes
         e.clinicalData = repeated(QStringLiteral("ẽ"), 1000);
     }},
    {"numbers_no_field_holds",
     [](ExportExam& e) {
         e.heightCm = 9e99;
         e.weightKg = std::numeric_limits<double>::infinity();
         e.age = std::numeric_limits<int>::max();
         e.systolicMmHg = 70000;
         e.diastolicMmHg = 99999;
     }},
    {"numbers_past_two_bytes",
     [](ExportExam& e) {
         e.heightCm = 99999;
         e.weightKg = 65535.6;
         e.age = 65536;
         e.systolicMmHg = 65536;
         e.diastolicMmHg = 70000;
     }},
    {"characters_xml_cannot_hold",
     [](ExportExam& e) {
         e.patientName = QStringLiteral("Ana") + QChar(0xFFFE) + QStringLiteral("Lima") + QChar(0xD800);
         e.patientId = QStringLiteral("1") + QChar(0xDC00) + QChar(0xFFFF);
         e.reportText = QStringLiteral("Ritmo") + QChar(0xFFFF) + QChar(0xDBFF) + QStringLiteral(" sinusal");
     }},
    {"recorded_before_1985",
     [](ExportExam& e) {
         e.recordedAt = QDateTime(QDate(1970, 6, 15), QTime(8, 30, 0));
         e.birthDate = QDate(1899, 12, 31);
     }},
    {"recorded_after_2084",
     [](ExportExam& e) { e.recordedAt = QDateTime(QDate(2090, 1, 2), QTime(23, 59, 58)); }},
    {"long_exam_number_and_identifiers",
     [](ExportExam& e) {
         e.examNumber = repeated(QStringLiteral("9"), 90);
         e.patientId = repeated(QStringLiteral("8"), 90);
         e.recordedBy = repeated(QStringLiteral("Técnica "), 12);
         e.patientName = repeated(QStringLiteral("Nome "), 20) + QStringLiteral("ﷺ﷽"); // ligatures spread
     }},
};

ExportExam hostileExam(const HostileCase& c)
{
    ExportExam exam = syntheticExam({"named", 1, 480, false});
    c.apply(exam);
    return exam;
}

class HostileValues : public ::testing::TestWithParam<std::tuple<ExportFormat, HostileCase>>
{
protected:
    QString write(const ExportExam& exam)
    {
        const ExportFormat format = std::get<0>(GetParam());
        const QString path =
            m_dir.filePath(QStringLiteral("exame") + QString::fromLatin1(exportFormatInfo(format).suffix));
        const Result<ExportFailure> written = writeExport(format, exam, path);
        EXPECT_TRUE(written.ok()) << written.detail().toStdString();
        return path;
    }

    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void checkDicom(const QString& path, const ExportExam& exam);
    void checkEdf(const QString& path, const ExportExam& exam);

    QTemporaryDir m_dir;
};

// ---- DICOM: the validator finds nothing, and every value is one value within its limit ----

QJsonArray dicomValues(const QJsonObject& item, const char* tag)
{
    return item.value(QLatin1String(tag)).toObject().value(QLatin1String("Value")).toArray();
}

bool hasControlCharacter(const QString& text, bool lineBreaksAllowed)
{
    for (const QChar c : text) {
        const bool lineBreak = c == u'\n' || c == u'\r' || c == u'\t';
        if (c.category() == QChar::Other_Control && !(lineBreaksAllowed && lineBreak))
            return true;
    }
    return false;
}

// The characters a text shows: neither blanks nor what no format may hold.
QString visibleCharacters(const QString& text)
{
    QString visible;
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_Control && !c.isSurrogate() && c != QChar(0xFFFE) &&
            c != QChar(0xFFFF))
            visible += c;
    return visible;
}

void HostileValues::checkDicom(const QString& path, const ExportExam& exam)
{
    const ReaderRun validator = runReader(QStringLiteral("dciodvfy"), {path});
    if (!validator.found)
        GTEST_SKIP() << "dciodvfy (Debian dicom3tools) is not installed";
    EXPECT_TRUE(validator.output.contains(QLatin1String("TwelveLeadECG"))) << validator.output.toStdString();
    EXPECT_TRUE(problemLines(validator.output).isEmpty()) << validator.output.toStdString();

    const ReaderRun dump = runReader(QStringLiteral("dcm2json"), {path});
    if (!dump.found)
        GTEST_SKIP() << "dcm2json (Debian dcmtk) is not installed";
    ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
    const QJsonObject ds = jsonAfterPreamble(dump.output);
    ASSERT_FALSE(ds.isEmpty()) << dump.output.toStdString();

    // Person names: one name, one component group, the whole name in the family-name component.
    for (const char* tag : {"00100010", "00080090", "00081060", "00081070"}) {
        const QJsonArray names = dicomValues(ds, tag);
        ASSERT_LE(names.size(), 1) << tag;
        if (names.isEmpty())
            continue;
        const QJsonObject name = names.at(0).toObject();
        EXPECT_EQ(name.keys(), QStringList{QStringLiteral("Alphabetic")}) << tag;
        const QString alphabetic = name.value(QLatin1String("Alphabetic")).toString();
        EXPECT_LE(alphabetic.toUtf8().size(), 64) << tag;
        EXPECT_FALSE(alphabetic.chopped(alphabetic.endsWith(u'^') ? 1 : 0).contains(u'^'))
            << tag << " " << alphabetic.toStdString();
        EXPECT_FALSE(hasControlCharacter(alphabetic, false)) << tag;
        EXPECT_FALSE(alphabetic.contains(QChar::ReplacementCharacter)) << tag << ": a character was split";
    }
    // Identifiers: one value each within LO (64) and SH (16) bytes.
    for (const auto& [tag, limit] : {std::pair{"00100020", 64}, std::pair{"00200010", 16}}) {
        const QJsonArray ids = dicomValues(ds, tag);
        ASSERT_LE(ids.size(), 1) << tag;
        const QString id = ids.isEmpty() ? QString() : ids.at(0).toString();
        EXPECT_LE(id.toUtf8().size(), limit) << tag;
        EXPECT_FALSE(hasControlCharacter(id, false)) << tag;
        EXPECT_FALSE(id.contains(QChar::ReplacementCharacter)) << tag << ": a character was split";
    }
    // Patient's size and weight: a decimal string of at most 16 bytes, or left out.
    for (const char* tag : {"00101020", "00101030"}) {
        const QJsonArray numbers = dicomValues(ds, tag);
        ASSERT_LE(numbers.size(), 1) << tag;
        if (!numbers.isEmpty()) {
            EXPECT_TRUE(std::isfinite(numbers.at(0).toDouble())) << tag;
        }
    }
    // Text annotations: each within ST's 1024 bytes; the report's pieces give back the whole
    // report.
    QString report;
    for (const QJsonValue item : dicomValues(ds, "0040B020")) {
        const QString text = dicomValues(item.toObject(), "00700006").at(0).toString();
        EXPECT_LE(text.toUtf8().size(), 1024);
        EXPECT_FALSE(hasControlCharacter(text, true));
        if (dicomValues(item.toObject(), "0040A180").at(0).toInt() == 2)
            report += text;
    }
    EXPECT_EQ(visibleCharacters(report), visibleCharacters(exam.reportText))
        << "the report text is carried whole";
}

// ---- EDF+: the reader takes the file, the identification keeps its subfields, dates are EDF+'s ----

void HostileValues::checkEdf(const QString& path, const ExportExam& exam)
{
    const QByteArray edf = bytesOf(path);
    const QByteArray header = edf.left(256);
    for (const char c : header)
        ASSERT_TRUE(c >= 32 && c < 127) << "the header is printable US-ASCII";
    const QList<QByteArray> patient = header.mid(8, 80).simplified().split(' ');
    ASSERT_EQ(patient.size(), 4) << header.mid(8, 80).toStdString();
    EXPECT_EQ(patient[1], "F");
    const QList<QByteArray> recording = header.mid(88, 80).simplified().split(' ');
    ASSERT_EQ(recording.size(), 5) << header.mid(88, 80).toStdString();
    EXPECT_EQ(recording[0], "Startdate");
    EXPECT_EQ(
        recording[1],
        QLocale::c().toString(exam.recordedAt.date(), QStringLiteral("dd-MMM-yyyy")).toUpper().toLatin1());
    EXPECT_EQ(recording[4], "Quorvex");
    // 1985 to 2084 as two digits; any other year is "yy", and the Startdate subfield gives it.
    const int year = exam.recordedAt.date().year();
    const QByteArray yy = year >= 1985 && year <= 2084 ? QByteArray::number(year % 100).rightJustified(2, '0')
                                                       : QByteArray("yy");
    EXPECT_EQ(header.mid(168, 8), exam.recordedAt.toString(QStringLiteral("dd.MM.")).toLatin1() + yy);

    const ReaderRun read = runReader(QStringLiteral("save2gdf"), {QStringLiteral("-JSON"), path});
    if (!read.found)
        GTEST_SKIP() << "save2gdf (Debian biosig-tools) is not installed";
    EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
    EXPECT_TRUE(problemLines(read.output).isEmpty()) << read.output.toStdString();
}

// ---- SCP-ECG: texts hold no control character, a number a field cannot hold is left out ----

// The tags of the header section (section 1) and their values.
std::map<int, QByteArray> scpHeaderTags(const QByteArray& record)
{
    const auto u16 = [&record](qsizetype at) {
        return int(std::uint8_t(record[at]) | std::uint8_t(record[at + 1]) << 8);
    };
    const auto u32 = [&](qsizetype at) { return qsizetype(u16(at)) | qsizetype(u16(at + 2)) << 16; };
    std::map<int, QByteArray> tags;
    // Section 0 follows the record's CRC and length; its entries (number, length, 1-based start)
    // follow its 16-byte header.
    for (qsizetype entry = 6 + 16; entry + 10 <= 6 + u32(6 + 4); entry += 10) {
        if (u16(entry) != 1)
            continue;
        const qsizetype start = u32(entry + 6) - 1 + 16;
        const qsizetype end = start + u32(entry + 2) - 16;
        for (qsizetype at = start; at + 3 <= end;) {
            const int tag = std::uint8_t(record[at]);
            const int length = u16(at + 1);
            if (tag == 255)
                break;
            tags[tag] = record.mid(at + 3, length);
            at += 3 + length;
        }
    }
    return tags;
}

void checkScpHeader(const QByteArray& record, const ExportExam& exam)
{
    const std::map<int, QByteArray> tags = scpHeaderTags(record);
    ASSERT_TRUE(tags.count(14)) << "the header section is read";
    // Names, identifiers, physicians, technician, report, exam number, clinical data.
    for (const int tag : {0, 2, 20, 21, 22, 30, 31, 35}) {
        if (!tags.count(tag))
            continue;
        const QByteArray& text = tags.at(tag);
        ASSERT_TRUE(text.endsWith('\0')) << "tag " << tag;
        for (const char c : text.chopped(1)) {
            const auto u = std::uint8_t(c);
            const bool lineBreak = (tag == 30 || tag == 35) && (c == '\n' || c == '\r' || c == '\t');
            EXPECT_TRUE(lineBreak || (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u < 0xA0)))
                << "tag " << tag << " holds control character " << int(u);
        }
    }
    EXPECT_LE(tags.count(2) ? tags.at(2).size() : 0, 40) << "the patient identifier readers hold";
    // Height, weight and age: a value and a unit; pressures: a value. 0 says "not given".
    const auto expect = [&tags](int tag, std::optional<double> value) {
        const bool fits = value && std::round(*value) >= 1 && std::round(*value) <= 65535;
        if (!fits) {
            EXPECT_FALSE(tags.count(tag)) << "tag " << tag << " left out";
            return;
        }
        ASSERT_TRUE(tags.count(tag)) << "tag " << tag;
        const QByteArray& v = tags.at(tag);
        EXPECT_EQ(std::uint8_t(v[0]) | std::uint8_t(v[1]) << 8, std::lround(*value)) << "tag " << tag;
    };
    expect(4, exam.age);
    expect(6, exam.heightCm);
    expect(7, exam.weightKg);
    expect(11, exam.systolicMmHg);
    expect(12, exam.diastolicMmHg);
}

TEST_P(HostileValues, EveryValueIsValidForItsFormat)
{
    const auto& [format, c] = GetParam();
    const ExportExam exam = hostileExam(c);
    const QString path = write(exam);
    ASSERT_TRUE(QFile::exists(path));

    switch (format) {
    case ExportFormat::Dicom:
        checkDicom(path, exam);
        break;
    case ExportFormat::Edf:
        checkEdf(path, exam);
        break;
    case ExportFormat::Aecg: {
        // Well-formed XML 1.0, as a parser that shares no code with the writer sees it.
        const ReaderRun lint = runReader(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        if (!lint.found)
            GTEST_SKIP() << "xmllint (Debian libxml2-utils) is not installed";
        EXPECT_EQ(lint.exitCode, 0) << lint.output.toStdString();
        EXPECT_TRUE(lint.output.isEmpty()) << lint.output.toStdString();
        [[fallthrough]];
    }
    case ExportFormat::ScpEcg: {
        const ReaderRun read = runReader(QStringLiteral("save2gdf"), {QStringLiteral("-JSON"), path});
        if (!read.found)
            GTEST_SKIP() << "save2gdf (Debian biosig-tools) is not installed";
        EXPECT_EQ(read.exitCode, 0) << read.output.toStdString();
        EXPECT_TRUE(problemLines(read.output).isEmpty()) << read.output.toStdString();
        const QJsonObject json = jsonAfterPreamble(read.output);
        EXPECT_EQ(json.value(QLatin1String("CHANNEL")).toArray().size(), kLeadCount)
            << read.output.toStdString();
        if (format == ExportFormat::ScpEcg)
            checkScpHeader(bytesOf(path), exam);
        break;
    }
    }
}

std::string hostileName(const ::testing::TestParamInfo<HostileValues::ParamType>& info)
{
    return std::string(exportFormatInfo(std::get<0>(info.param)).key) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Formats, HostileValues,
                         ::testing::Combine(::testing::ValuesIn(kExportFormats),
                                            ::testing::ValuesIn(kHostileCases)),
                         hostileName);

} // namespace
} // namespace quorvex
