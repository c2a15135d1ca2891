// The worklist's query and the reading of its answers, without a server: answers made here byte by
// byte, in the character sets a hospital's server uses, with the values a hostile one could send.
#include "platform/dcmtk/worklistcodec.h"

#include <gtest/gtest.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcostrmb.h>
#include <vector>

namespace quorvex {
namespace {

using Problem = ScheduledProcedure::Problem;

// Gives all of the tag's values as one Latin-1 string and <absent> when the tag is missing. An
// empty result therefore means the key is present but empty, the form a query uses to ask the
// server to return it.
QString text(DcmItem& item, const DcmTagKey& tag)
{
    OFString value;
    const OFCondition c = item.findAndGetOFStringArray(tag, value);
    return c.good() ? QString::fromLatin1(value.c_str()) : QStringLiteral("<absent>");
}

TEST(WorklistQuery, AsksForTheStationsEcgsOfTheDayAndEveryReturnKey)
{
    DcmDataset keys;
    // The day 2025-03-04 must be sent as the DICOM date 20250304.
    buildWorklistQuery(WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)), keys);
    DcmItem* step = nullptr;
    ASSERT_TRUE(keys.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good());
    EXPECT_EQ(text(*step, DCM_Modality), QStringLiteral("ECG"));
    EXPECT_EQ(text(*step, DCM_ScheduledStationAETitle), QStringLiteral("QUORVEX"));
    EXPECT_EQ(text(*step, DCM_ScheduledProcedureStepStartDate), QStringLiteral("20250304"));
    // Each return key must be present and empty so the server fills it in. A key left out reads as
    // <absent> and fails the check.
    for (const DcmTagKey& tag :
         {DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_AccessionNumber,
          DCM_ReferringPhysicianName, DCM_StudyInstanceUID, DCM_RequestedProcedureDescription})
        EXPECT_EQ(text(keys, tag), QString()) << tag.toString().c_str();
    EXPECT_EQ(text(*step, DCM_ScheduledProcedureStepStartTime), QString());

    // A range, and no bounds at all.
    buildWorklistQuery({QStringLiteral("ECG"), {}, QDate(2025, 3, 1), QDate(2025, 3, 31)}, keys);
    // The same dataset is rebuilt for each query, so values from the day query must not remain.
    // The range is sent as first-last, and with no station the title is sent empty.
    ASSERT_TRUE(keys.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good());
    EXPECT_EQ(text(*step, DCM_ScheduledProcedureStepStartDate), QStringLiteral("20250301-20250331"));
    EXPECT_EQ(text(*step, DCM_ScheduledStationAETitle), QString());
    // A backslash separates DICOM values, so A\B is no single AE title; the station is then sent
    // empty, matching any, and with no dates the start date is empty too.
    buildWorklistQuery({QStringLiteral("ECG"), QStringLiteral("A\\B"), {}, {}}, keys);
    ASSERT_TRUE(keys.findAndGetSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0).good());
    EXPECT_EQ(text(*step, DCM_ScheduledProcedureStepStartDate), QString());
    EXPECT_EQ(text(*step, DCM_ScheduledStationAETitle), QString()) << "an invalid title asks for any";
}

// One answer's identifier: the character set, then (tag, raw bytes) of the patient level and of
// the scheduled step.
struct Answer
{
    // A null set leaves the Specific Character Set tag out of the dataset entirely.
    QByteArray characterSet;
    std::vector<std::pair<DcmTagKey, QByteArray>> values;
    std::vector<std::pair<DcmTagKey, QByteArray>> step;
};

// Builds the identifier a server would send and writes it as explicit VR little endian into a 64
// KiB buffer. The resulting bytes are exactly what readScheduledProcedure parses.
QByteArray encode(const Answer& a)
{
    DcmDataset ds;
    if (!a.characterSet.isNull()) {
        EXPECT_TRUE(ds.putAndInsertString(DCM_SpecificCharacterSet, a.characterSet.constData()).good());
    }
    for (const auto& [tag, bytes] : a.values)
        EXPECT_TRUE(ds.putAndInsertString(tag, bytes.constData(), Uint32(bytes.size())).good());
    DcmItem* step = nullptr;
    // With the position -2, DCMTK appends a new item, so the step sequence always has one item,
    // even when the answer gives no step values.
    EXPECT_TRUE(ds.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, -2).good());
    for (const auto& [tag, bytes] : a.step)
        EXPECT_TRUE(step->putAndInsertString(tag, bytes.constData(), Uint32(bytes.size())).good());
    std::vector<char> buffer(1 << 16);
    DcmOutputBufferStream out(buffer.data(), offile_off_t(buffer.size()));
    // transferInit and transferEnd reset the dataset's write state around the single write.
    ds.transferInit();
    EXPECT_TRUE(ds.write(out, EXS_LittleEndianExplicit, EET_ExplicitLength, nullptr).good());
    ds.transferEnd();
    void* data = nullptr;
    offile_off_t length = 0;
    // flushBuffer gives a pointer into buffer and the number of bytes written, which are copied
    // before buffer goes out of scope.
    out.flushBuffer(data, length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

ScheduledProcedure read(const Answer& a)
{
    // true tells the reader the bytes are explicit VR, matching how encode wrote them.
    const auto item = readScheduledProcedure(encode(a), true);
    EXPECT_TRUE(item.ok()) << item.detail().toStdString();
    // A failed read yields an empty item, so each test's own expectations still run and report
    // which fields are wrong.
    return item.ok() ? item.value() : ScheduledProcedure{};
}

TEST(WorklistAnswer, AnOrdinaryOrderGivesEveryValue)
{
    // ISO_IR 192 declares UTF-8. Names are shown given names first: SILVA^JOÃO CARLOS becomes JOÃO
    // CARLOS SILVA, and the prefix DRA. in the fourth component leads. 083000 becomes 08:30.
    const ScheduledProcedure p = read({"ISO_IR 192",
                                       {{DCM_PatientName, "SILVA^JOÃO CARLOS"},
                                        {DCM_PatientID, "12345"},
                                        {DCM_PatientBirthDate, "19580502"},
                                        {DCM_PatientSex, "M"},
                                        {DCM_AccessionNumber, "ACC0001"},
                                        {DCM_ReferringPhysicianName, "SOUZA^MARIA^^DRA."},
                                        {DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.1234.1"},
                                        {DCM_RequestedProcedureDescription, "ECG de repouso"},
                                        {DCM_RequestedProcedureID, "RP0001"}},
                                       {{DCM_Modality, "ECG"},
                                        {DCM_ScheduledStationAETitle, "QUORVEX"},
                                        {DCM_ScheduledProcedureStepStartDate, "20250304"},
                                        {DCM_ScheduledProcedureStepStartTime, "083000"},
                                        {DCM_ScheduledProcedureStepDescription, "Eletrocardiograma"}}});
    EXPECT_EQ(p.patientName.displayName(), QStringLiteral("JOÃO CARLOS SILVA"));
    EXPECT_EQ(p.patientId, QStringLiteral("12345"));
    EXPECT_EQ(p.birthDate, QDate(1958, 5, 2));
    EXPECT_EQ(p.sex, ScheduledSex::Male);
    EXPECT_EQ(p.accessionNumber, QStringLiteral("ACC0001"));
    EXPECT_EQ(p.referringPhysician.displayName(), QStringLiteral("DRA. MARIA SOUZA"));
    EXPECT_EQ(p.studyInstanceUid, QStringLiteral("1.2.826.0.1.3680043.10.1234.1"));
    EXPECT_EQ(p.requestedProcedureDescription, QStringLiteral("ECG de repouso"));
    EXPECT_EQ(p.requestedProcedureId, QStringLiteral("RP0001"));
    EXPECT_EQ(p.modality, QStringLiteral("ECG"));
    EXPECT_EQ(p.stationAeTitle, QStringLiteral("QUORVEX"));
    EXPECT_EQ(p.scheduledDate, QDate(2025, 3, 4));
    EXPECT_EQ(p.scheduledTime, QTime(8, 30));
    EXPECT_EQ(p.scheduledStepDescription, QStringLiteral("Eletrocardiograma"));
    EXPECT_FALSE(p.problems);
}

// One hostile or foreign value and what is made of it.
struct ValueCase
{
    const char* name;
    QByteArray characterSet;
    DcmTagKey tag;
    QByteArray bytes;
    QString expected; // the field's text as the item gives it
    // The exact set of problems expected. It is compared as an int, so a mismatch prints as a
    // number.
    ScheduledProcedure::Problems problems;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// The birth date goes through ISO text, so a rejected date reads as an empty string. A tag with no
// mapping here reads as ?, which makes any case using it fail.
QString field(const ScheduledProcedure& p, const DcmTagKey& tag)
{
    if (tag == DCM_PatientName)
        return p.patientName.displayName();
    if (tag == DCM_ReferringPhysicianName)
        return p.referringPhysician.displayName();
    if (tag == DCM_PatientID)
        return p.patientId;
    if (tag == DCM_AccessionNumber)
        return p.accessionNumber;
    if (tag == DCM_StudyInstanceUID)
        return p.studyInstanceUid;
    if (tag == DCM_RequestedProcedureDescription)
        return p.requestedProcedureDescription;
    if (tag == DCM_PatientBirthDate)
        return p.birthDate.toString(Qt::ISODate);
    return QStringLiteral("?");
}

class WorklistValue : public ::testing::TestWithParam<ValueCase>
{};

TEST_P(WorklistValue, IsDecodedByItsCharacterSetAndMadeSafe)
{
    const ValueCase c = GetParam();
    // The value under test is the only patient-level value, and the step item is empty.
    const ScheduledProcedure p = read({c.characterSet, {{c.tag, c.bytes}}, {}});
    EXPECT_EQ(field(p, c.tag), c.expected);
    EXPECT_EQ(int(p.problems), int(c.problems));
}

// Seventy characters: more than the 64 kept of a description, and more than a patient ID may have.
const QByteArray kLong(70, 'x');

// Control bytes become spaces and trailing ones vanish, so the printable rest of an escape
// sequence, such as [31m, stays as text. The override character in BidiOverrideInName is removed
// without leaving a space. An invalid UTF-8 byte, or any non-ASCII byte under a missing or unknown
// character set, becomes U+FFFD. A name keeps only its first value, but the description joins its
// values with a space and keeps ^ and = as text. An identifier that is too long, holds a control
// byte, has two values or is malformed is dropped whole, and month 13 makes the date invalid.
INSTANTIATE_TEST_SUITE_P(
    Values, WorklistValue,
    ::testing::Values(ValueCase{"Latin1Name",
                                "ISO_IR 100",
                                DCM_PatientName,
                                "GON\xc7"
                                "ALVES^MARIA JOS\xc9",
                                QStringLiteral("MARIA JOSÉ GONÇALVES"),
                                {}},
                      ValueCase{"Utf8Name",
                                "ISO_IR 192",
                                DCM_PatientName,
                                "GONÇALVES^MARIA JOSÉ",
                                QStringLiteral("MARIA JOSÉ GONÇALVES"),
                                {}},
                      ValueCase{"Latin1OneByteCsi",
                                "ISO_IR 100",
                                DCM_PatientName,
                                "ARA\xdaJO\x9b"
                                "2J^C\xc9LIA\x7f",
                                QStringLiteral("CÉLIA ARAÚJO 2J"),
                                {}},
                      ValueCase{"Utf8TerminalEscape",
                                "ISO_IR 192",
                                DCM_PatientName,
                                "P\xc3\x89REZ^ANA\x1b[31m\x07",
                                QStringLiteral("ANA [31m PÉREZ"),
                                {}},
                      ValueCase{"Utf8InvalidByte",
                                "ISO_IR 192",
                                DCM_RequestedProcedureDescription,
                                "ECG \xff repouso",
                                QStringLiteral("ECG \uFFFD repouso"),
                                {}},
                      ValueCase{"UndeclaredLatin1", QByteArray(), DCM_PatientName, "CONCEI\xc7\xc3O^ANA",
                                QStringLiteral("ANA CONCEI\uFFFD\uFFFDO"), Problem::UnknownCharacterSet},
                      ValueCase{"UnknownCharacterSet", "ISO_IR 999", DCM_PatientName, "SILVA^JO\xc3O",
                                QStringLiteral("JO\uFFFDO SILVA"), Problem::UnknownCharacterSet},
                      ValueCase{"Latin2ThroughDcmtk",
                                "ISO_IR 101",
                                DCM_PatientName,
                                "DVO\xd8\xc1K^ANTON\xcdN",
                                QStringLiteral("ANTONÍN DVOŘÁK"),
                                {}},
                      ValueCase{"SecondNameValue", "ISO_IR 192", DCM_PatientName, "PEREZ^ANA\\OUTRA^PESSOA",
                                QStringLiteral("ANA PEREZ"), Problem::ExtraValues},
                      ValueCase{"DescriptionDelimiters", "ISO_IR 192", DCM_RequestedProcedureDescription,
                                "ECG\\controle^anual=1", QStringLiteral("ECG controle^anual=1"),
                                Problem::ExtraValues},
                      ValueCase{"LongDescriptionCut", "ISO_IR 192", DCM_RequestedProcedureDescription, kLong,
                                QString(64, QLatin1Char('x')), Problem::TextCut},
                      ValueCase{"LongPatientIdDropped", "ISO_IR 192", DCM_PatientID, kLong, QString(),
                                Problem::PatientIdDropped},
                      ValueCase{"PatientIdWithControl", "ISO_IR 192", DCM_PatientID,
                                "123\x1b"
                                "45",
                                QString(), Problem::PatientIdDropped},
                      ValueCase{"TwoAccessionNumbers", "ISO_IR 192", DCM_AccessionNumber, "A1\\A2", QString(),
                                Problem::AccessionDropped},
                      ValueCase{"MalformedStudyUid", "ISO_IR 192", DCM_StudyInstanceUID, "1.2.03.abc",
                                QString(), Problem::StudyUidDropped},
                      ValueCase{"ImpossibleBirthDate", "ISO_IR 192", DCM_PatientBirthDate, "19991340",
                                QString(), Problem::InvalidDate},
                      ValueCase{"BidiOverrideInName",
                                "ISO_IR 192",
                                DCM_ReferringPhysicianName,
                                "O'NEIL^\xe2\x80\xae"
                                "LIVE",
                                QStringLiteral("LIVE O'NEIL"),
                                {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GarbageCase
{
    const char* name;
    QByteArray bytes;
    // Chooses whether the reader expects an explicit or an implicit VR header after each tag.
    bool explicitVr;
};

void PrintTo(const GarbageCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorklistGarbage : public ::testing::TestWithParam<GarbageCase>
{};

// Bytes a broken or hostile server could send are refused before anything is reserved for them:
// no value may declare more bytes than follow it.
TEST_P(WorklistGarbage, IsABadResponse)
{
    const GarbageCase c = GetParam();
    const auto item = readScheduledProcedure(c.bytes, c.explicitVr);
    ASSERT_FALSE(item.ok());
    // Every refused input must be reported as BadResponse, not as some other failure.
    EXPECT_EQ(item.reason(), NetworkFailure::BadResponse);
}

// Several cases begin with the same four tag bytes and differ only in the header that follows,
// covering both header layouts. The last case has only three bytes, fewer than a whole tag.
INSTANTIATE_TEST_SUITE_P(
    Bytes, WorklistGarbage,
    ::testing::Values(
        GarbageCase{"ExplicitLongFormLengthBeyondTheEnd",
                    QByteArray("\x10\x00\x10\x00UN\0\0\xf0\xff\xff\x7f", 12) + QByteArray(20, 'A'), true},
        GarbageCase{"ExplicitShortFormLengthBeyondTheEnd",
                    QByteArray("\x10\x00\x10\x00PN\xff\x7f", 8) + "SILVA", true},
        GarbageCase{"ExplicitUnknownRepresentation",
                    QByteArray("\x10\x00\x10\x00\x99\x99\x04\x00", 8) + "ABCD", true},
        GarbageCase{"ImplicitLengthBeyondTheEnd", QByteArray("\x10\x00\x10\x00\x00\x00\x00\x90", 8) + "SILVA",
                    false},
        GarbageCase{"OddTagOfTheItemGroup", QByteArray("\xfe\xff\xff\xf6\x01\x00\xff\xfe", 8) + "SILVA",
                    false},
        GarbageCase{"ItemLongerThanItsSequence",
                    QByteArray("\x40\x00\x00\x01SQ\0\0\x10\x00\x00\x00\xfe\xff\x00\xe0\x00\x01\x00\x00", 20) +
                        QByteArray(8, 'A'),
                    true},
        GarbageCase{"CutInTheMiddleOfATag", QByteArray("\x10\x00\x10", 3), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvex
