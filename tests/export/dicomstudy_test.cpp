// The DICOM objects that carry an exam to the PACS: the identity of a study and its versions, the
// waveform as the file export writes it, and the report page as an Encapsulated PDF in the same
// study, both accepted by dicom3tools' validator.
#include "export/dicomecgwriter.h"
#include "export/dicomstudy.h"
#include "export/studyidentity.h"
#include "platform/dicomvalues.h"
#include "readers.h"
#include "support/dicomfile.h"
#include "syntheticexam.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <set>

namespace quorvex {
namespace {

using testing::dicomBytes;
using testing::dicomText;
using testing::readDicom;

// A single synthetic exam shared by these tests, so that the identities derived in different tests
// come from the same recording.
const SyntheticCase kExam{"full", 1, 2000, false};

// A one-page PDF of odd length, so that the object's padding shows.
QByteArray pdfPage()
{
    QByteArray pdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                     "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                     "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\n"
                     "trailer<</Root 1 0 R>>\n%%EOF";
    // If the text has an even length, one newline is appended so that the length is odd. The
    // object then has to pad with one byte, and the report test checks that padding.
    if (pdf.size() % 2 == 0)
        pdf.append('\n');
    return pdf;
}

// The fields are, in order, the accession number, the study UID, the referring physician and the
// requested procedure; the test of the order's values shows which field goes where.
StudyOrder hospitalOrder()
{
    return {QStringLiteral("ACC-2025-77"), QStringLiteral("1.2.826.0.1.3680043.10.1234.77"),
            QStringLiteral("Dra. Helena Nogueira"), QStringLiteral("ECG pré-operatório")};
}

// A failed derivation is reported as a test failure but returns an empty identity, so the caller
// goes on running.
StudyIdentity identityOf(const ExportExam& exam, int version, const StudyOrder& order = {})
{
    const auto id = studyIdentity(exam, version, order);
    EXPECT_TRUE(id.ok()) << id.detail().toStdString();
    return id.ok() ? id.value() : StudyIdentity{};
}

// The five UIDs of an identity, in a fixed order, so that two identities can be compared element
// by element.
std::vector<QString> uids(const StudyIdentity& id)
{
    return {id.studyInstanceUid, id.waveformSeriesUid, id.waveformInstanceUid, id.reportSeriesUid,
            id.reportInstanceUid};
}

TEST(StudyIdentity, OneVersionOfAnExamAlwaysHasTheSameValidUids)
{
    const ExportExam exam = syntheticExam(kExam);
    const StudyIdentity first = identityOf(exam, 1);
    // A corrected patient record does not make the exam another.
    ExportExam corrected = exam;
    corrected.patientName = QStringLiteral("João da Conceição Filho");
    corrected.reportText = QStringLiteral("Outro laudo");
    // The changed name and report leave every UID the same, so the derivation uses neither of
    // them.
    EXPECT_EQ(uids(identityOf(corrected, 1)), uids(first));

    const std::vector<QString> all = uids(first);
    // Putting the UIDs into a set leaves the count unchanged only if all five are distinct.
    EXPECT_EQ(std::set<QString>(all.begin(), all.end()).size(), all.size());
    for (const QString& uid : all) {
        EXPECT_TRUE(isValidUid(uid)) << uid.toStdString();
        // 2.25. is the DICOM root for UIDs formed from a UUID written as an integer.
        EXPECT_TRUE(uid.startsWith(QLatin1String("2.25."))) << uid.toStdString();
    }
    // The derivation never changes between releases, or a resend would duplicate every study. The
    // value is the standard name-based UUID (RFC 4122, version 5) as an integer, as Python's
    // uuid.uuid5(UUID("ebc17d9c-d4dd-4006-a70c-7a06bbdc7fb4"), "quorvex").int gives it.
    EXPECT_EQ(derivedUid("quorvex"), QStringLiteral("2.25.191077167103926721709673042331628074397"));
}

TEST(StudyIdentity, ANewVersionIsANewInstanceInTheSameStudyAndSeries)
{
    const ExportExam exam = syntheticExam(kExam);
    const StudyIdentity v1 = identityOf(exam, 1);
    const StudyIdentity v2 = identityOf(exam, 2);
    EXPECT_EQ(v2.studyInstanceUid, v1.studyInstanceUid);
    EXPECT_EQ(v2.waveformSeriesUid, v1.waveformSeriesUid);
    EXPECT_EQ(v2.reportSeriesUid, v1.reportSeriesUid);
    EXPECT_NE(v2.waveformInstanceUid, v1.waveformInstanceUid);
    EXPECT_NE(v2.reportInstanceUid, v1.reportInstanceUid);

    // Another recording with the same number and time is another exam.
    ExportExam other = exam;
    // Changing one sample by one count changes all five UIDs, so the waveform's samples feed the
    // derivation.
    other.samples[1234] = std::int16_t(other.samples[1234] + 1);
    const std::vector<QString> a = uids(v1), b = uids(identityOf(other, 1));
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NE(a[i], b[i]);
}

TEST(StudyIdentity, TheOrdersStudyAndAccessionNumberAreTaken)
{
    const StudyOrder order = hospitalOrder();
    const StudyIdentity id = identityOf(syntheticExam(kExam), 1, order);
    EXPECT_EQ(id.studyInstanceUid, order.studyInstanceUid);
    EXPECT_EQ(id.accessionNumber, order.accessionNumber);
    EXPECT_EQ(id.referringPhysician, order.referringPhysician);
    EXPECT_EQ(id.studyDescription, order.requestedProcedure);
}

// An order that the identity must refuse. The name labels the test case.
struct BadOrder
{
    const char* name;
    QString accession;
    QString studyUid;
};

// Makes gtest print the case's name instead of its bytes.
void PrintTo(const BadOrder& b, std::ostream* os)
{
    *os << b.name;
}

class RefusedOrder : public ::testing::TestWithParam<BadOrder>
{};

TEST_P(RefusedOrder, IsRefusedNeverCut)
{
    const BadOrder bad = GetParam();
    // Only the accession number and the study UID are set; the braces follow StudyOrder's field
    // order.
    const auto id = studyIdentity(syntheticExam(kExam), 1, {bad.accession, bad.studyUid, {}, {}});
    ASSERT_FALSE(id.ok());
    // The refusal is reported as an encoding failure; the value is not shortened to fit.
    EXPECT_EQ(id.reason(), ExportFailure::Encoding);
}

// The cases are: an accession of 18 characters, above the 16 a DICOM short string allows; a
// backslash, which DICOM reads as a value separator; a UID with letters, with a part that has a
// leading zero, with 72 characters against the limit of 64, and with an empty part.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedOrder,
    ::testing::Values(BadOrder{"LongAccession", QStringLiteral("ACC-0123456789-XYZ"), {}},
                      BadOrder{"TwoAccessions", QStringLiteral("A1\\A2"), {}},
                      BadOrder{"UidWithLetters", {}, QStringLiteral("1.2.abc")},
                      BadOrder{"UidWithLeadingZero", {}, QStringLiteral("1.2.03")},
                      BadOrder{"UidTooLong", {}, QStringLiteral("1.") + QString(70, QLatin1Char('1'))},
                      BadOrder{"UidWithEmptyPart", {}, QStringLiteral("1..2")}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds the waveform and the report of the synthetic exam in the hospital order's study before
// each test, and parses both. A failed ASSERT in SetUp ends the test before its body runs.
class DicomStudy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_exam = syntheticExam(kExam);
        m_identity = identityOf(m_exam, 1, hospitalOrder());
        const auto built = buildDicomStudy(m_exam, m_identity, pdfPage());
        ASSERT_TRUE(built.ok()) << built.detail().toStdString();
        m_objects = built.value();
        m_waveform = readDicom(m_objects.waveform);
        m_report = readDicom(m_objects.report);
        ASSERT_TRUE(m_waveform && m_report);
    }

    ExportExam m_exam;
    StudyIdentity m_identity;
    DicomStudyObjects m_objects;
    std::unique_ptr<DcmFileFormat> m_waveform;
    std::unique_ptr<DcmFileFormat> m_report;
};

// Both objects pass dicom3tools' validator without a complaint.
void expectValid(const DicomStudyObjects& objects)
{
    // The temporary directory and the files written into it are removed when the function returns.
    QTemporaryDir dir;
    for (const auto& [name, bytes, iod] : {std::tuple{"waveform.dcm", objects.waveform, "TwelveLeadECG"},
                                           std::tuple{"report.dcm", objects.report, "EncapsulatedPDF"}}) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ReaderRun validator = runReader(QStringLiteral("dciodvfy"), {path});
        // Where the validator is not installed, the check is skipped rather than failed.
        if (!validator.found)
            GTEST_SKIP() << "dciodvfy (Debian dicom3tools) is not installed";
        // The validator's output must name the IOD it checked the object against, so that a wrong
        // SOP class cannot pass unnoticed.
        EXPECT_TRUE(validator.output.contains(QLatin1String(iod))) << validator.output.toStdString();
        EXPECT_TRUE(problemLines(validator.output).isEmpty()) << name << ":\n"
                                                              << validator.output.toStdString();
    }
}

TEST_F(DicomStudy, BothObjectsPassTheValidator)
{
    expectValid(m_objects);
}

TEST(DicomStudyOrder, LongAccentedOrderValuesStayValid)
{
    // What a worklist item may carry once made safe: 64 characters of a long string, 63 of a name,
    // each accented character two bytes in UTF-8; and the delimiters a name or a string must not keep.
    const QString accented = QString(70, QChar(0x00C9)); // É
    // The first order holds 63 and 64 accented letters, that is 126 and 128 UTF-8 bytes, so the
    // writer has to shorten them by bytes. The second order carries the caret, equals sign and
    // backslash delimiters.
    for (const StudyOrder& order :
         {StudyOrder{QStringLiteral("ACC-1"), {}, accented.left(63), accented.left(64)},
          StudyOrder{
              QStringLiteral("ACC-2"), {}, QStringLiteral("Dr. A^B=C\\D"), QStringLiteral("ECG\\Holter")}}) {
        const ExportExam exam = syntheticExam(kExam);
        const auto built = buildDicomStudy(exam, identityOf(exam, 1, order), pdfPage());
        ASSERT_TRUE(built.ok()) << built.detail().toStdString();
        expectValid(built.value());
        const auto waveform = readDicom(built.value().waveform);
        ASSERT_TRUE(waveform);
        const QString description = dicomText(*waveform->getDataset(), DCM_StudyDescription);
        // The written description stays within 64 bytes and keeps no backslash that would split it
        // into two values.
        EXPECT_LE(description.toUtf8().size(), 64);
        EXPECT_FALSE(description.contains(QLatin1Char('\\')));
        EXPECT_LE(dicomText(*waveform->getDataset(), DCM_ReferringPhysicianName).toUtf8().size(), 64);
    }
}

TEST_F(DicomStudy, TheWaveformIsTheFileExportInTheOrdersStudy)
{
    // The plain file export of the same exam serves as the reference.
    QByteArray exported;
    ASSERT_TRUE(dicomEcgBytes(m_exam, exported).ok());
    const auto fileExport = readDicom(exported);
    ASSERT_TRUE(fileExport);
    DcmDataset& expected = *fileExport->getDataset();
    DcmDataset& sent = *m_waveform->getDataset();

    // The tags that the study identity sets; only these may differ from the file export.
    const std::set<DcmTagKey> identity = {DCM_StudyInstanceUID,       DCM_SeriesInstanceUID,
                                          DCM_SOPInstanceUID,         DCM_AccessionNumber,
                                          DCM_ReferringPhysicianName, DCM_StudyDescription,
                                          DCM_InstanceCreationDate,   DCM_InstanceCreationTime};
    // The same count and the same tag at each position mean that both datasets hold the same
    // elements in the same order.
    ASSERT_EQ(sent.card(), expected.card());
    for (unsigned long i = 0; i < expected.card(); ++i) {
        DcmElement* e = expected.getElement(i);
        DcmElement* s = sent.getElement(i);
        ASSERT_EQ(e->getTag(), s->getTag());
        if (!identity.count(e->getTag())) {
            EXPECT_EQ(e->compare(*s), 0) << e->getTag().toString().c_str();
        }
    }
    EXPECT_EQ(dicomText(sent, DCM_StudyInstanceUID), m_identity.studyInstanceUid);
    EXPECT_EQ(dicomText(sent, DCM_SeriesInstanceUID), m_identity.waveformSeriesUid);
    EXPECT_EQ(dicomText(sent, DCM_SOPInstanceUID), m_identity.waveformInstanceUid);
    // The instance UID in the file meta information must match the one in the dataset.
    EXPECT_EQ(dicomText(*m_waveform->getMetaInfo(), DCM_MediaStorageSOPInstanceUID),
              m_identity.waveformInstanceUid);
    EXPECT_EQ(dicomText(sent, DCM_AccessionNumber), QStringLiteral("ACC-2025-77"));
    // The physician's text comes back followed by one caret.
    EXPECT_EQ(dicomText(sent, DCM_ReferringPhysicianName), QStringLiteral("Dra. Helena Nogueira^"));
    EXPECT_EQ(dicomText(sent, DCM_StudyDescription), QStringLiteral("ECG pré-operatório"));
}

TEST_F(DicomStudy, TheReportIsThePdfInTheWaveformsStudyAndPatient)
{
    DcmDataset& waveform = *m_waveform->getDataset();
    DcmDataset& report = *m_report->getDataset();
    // The report repeats the waveform's character set and its patient and study attributes, so a
    // PACS files both objects under the same patient and study.
    for (const DcmTagKey& tag :
         {DCM_SpecificCharacterSet, DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex,
          DCM_StudyInstanceUID, DCM_StudyDate, DCM_StudyTime, DCM_ReferringPhysicianName, DCM_StudyID,
          DCM_AccessionNumber, DCM_StudyDescription})
        EXPECT_EQ(dicomText(report, tag), dicomText(waveform, tag)) << tag.toString().c_str();
    EXPECT_EQ(dicomText(report, DCM_PatientName), QStringLiteral("João da Conceição^"));

    EXPECT_EQ(dicomText(report, DCM_SOPClassUID), QLatin1String(UID_EncapsulatedPDFStorage));
    EXPECT_EQ(dicomText(report, DCM_SOPInstanceUID), m_identity.reportInstanceUid);
    EXPECT_EQ(dicomText(report, DCM_SeriesInstanceUID), m_identity.reportSeriesUid);
    // The report has its own series within the shared study.
    EXPECT_NE(m_identity.reportSeriesUid, m_identity.waveformSeriesUid);
    EXPECT_EQ(dicomText(report, DCM_MIMETypeOfEncapsulatedDocument), QStringLiteral("application/pdf"));

    DcmItem* source = nullptr;
    // The first item of the source instance sequence points to the waveform by its instance UID
    // and its SOP class.
    ASSERT_TRUE(report.findAndGetSequenceItem(DCM_SourceInstanceSequence, source, 0).good());
    EXPECT_EQ(dicomText(*source, DCM_ReferencedSOPInstanceUID), m_identity.waveformInstanceUid);
    EXPECT_EQ(dicomText(*source, DCM_ReferencedSOPClassUID), QLatin1String(UID_TwelveLeadECGWaveformStorage));

    // The whole file, its odd length padded with one NUL that the stated length leaves out.
    const QByteArray pdf = pdfPage();
    Uint32 length = 0;
    ASSERT_TRUE(report.findAndGetUint32(DCM_EncapsulatedDocumentLength, length).good());
    // The stated document length is the PDF's odd length, without the pad byte.
    EXPECT_EQ(qsizetype(length), pdf.size());
    EXPECT_EQ(dicomBytes(report, DCM_EncapsulatedDocument), pdf + '\0');
}

// Bytes that are not a PDF make the build fail with an encoding reason.
TEST(DicomStudyRefusal, AReportThatIsNoPdfIsRefused)
{
    const ExportExam exam = syntheticExam(kExam);
    const auto built = buildDicomStudy(exam, identityOf(exam, 1), QByteArray("<html>laudo</html>"));
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.reason(), ExportFailure::Encoding);
}

} // namespace
} // namespace quorvex
