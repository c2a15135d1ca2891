// The DICOM network against real servers: Orthanc as the PACS and DCMTK's wlmscpfs as the worklist
// server (scripts/services/orthanc.sh and worklist.sh start them), and loopback sockets that are
// no DICOM application at all. Skipped, saying why, when the servers are not running.
#include "export/dicomecgwriter.h"
#include "export/dicomstudy.h"
#include "export/studyidentity.h"
#include "platform/dcmtk/dcmtkdicomnetwork.h"
#include "support/dicomfile.h"
#include "syntheticexam.h"
#include "testservers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <map>

namespace quorvex {
namespace {

using testing::BrokenServer;
using testing::dicomBytes;
using testing::dicomText;
using testing::readDicom;

constexpr const char* kNoOrthanc = "Orthanc is not running (scripts/services/orthanc.sh starts it)";
constexpr const char* kNoWorklist =
    "the worklist server is not running (scripts/services/worklist.sh starts it)";

// A minimal one-page PDF is used as the report body, and the stored report is later expected to
// start with exactly these bytes.
QByteArray pdfPage()
{
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count "
           "1>>endobj\n"
           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

// An exam of its own for each test, so that tests running at once never share a study.
ExportExam examFor(const char* test)
{
    ExportExam exam = syntheticExam({"pacs", 1, 1500, false});
    // The exam number and sample 7 both come from the hash of the test name: a hash of 1234567
    // gives exam number "202534567" (1234567 % 100000) and sample value 67 (1234567 % 500).
    exam.examNumber = QStringLiteral("2025%1").arg(qHash(QByteArray(test)) % 100000);
    exam.samples[7] = std::int16_t(qHash(QByteArray(test)) % 500);
    return exam;
}

DicomStudyObjects objectsOf(const ExportExam& exam, const StudyIdentity& identity)
{
    // On a build failure this records a non-fatal failure with the detail and returns empty
    // objects, so the test goes on and fails at later checks instead of crashing on value().
    const auto built = buildDicomStudy(exam, identity, pdfPage());
    EXPECT_TRUE(built.ok()) << built.detail().toStdString();
    return built.ok() ? built.value() : DicomStudyObjects{};
}

StudyIdentity identityOf(const ExportExam& exam, int version, const StudyOrder& order = {})
{
    // Same pattern as objectsOf: the failure is reported, and an empty identity is returned so the
    // caller keeps running.
    const auto id = studyIdentity(exam, version, order);
    EXPECT_TRUE(id.ok()) << id.detail().toStdString();
    return id.ok() ? id.value() : StudyIdentity{};
}

class Pacs : public ::testing::Test
{
protected:
    // The test is skipped when either the DICOM peer or the REST access is missing; the REST side
    // reads back what the PACS stored, independently of the DICOM path under test.
    void SetUp() override
    {
        const auto peer = testing::orthancPeer();
        m_rest = testing::OrthancRest::fromEnvironment();
        if (!peer || !m_rest)
            GTEST_SKIP() << kNoOrthanc;
        m_peer = *peer;
    }

    DicomPeer m_peer;
    std::optional<testing::OrthancRest> m_rest;
    DcmtkDicomNetwork m_network;
};

TEST_F(Pacs, AnswersTheEcho)
{
    const Result<NetworkFailure> echoed = m_network.echo(m_peer);
    EXPECT_TRUE(echoed.ok()) << networkFailureText(echoed, m_peer).toStdString();
}

TEST_F(Pacs, HoldsTheWaveformAndTheReportInTheOrdersStudyWithEverySample)
{
    const ExportExam exam = examFor("HoldsTheWaveformAndTheReport");
    const StudyOrder order{QStringLiteral("ACC-PACS-01"), QStringLiteral("1.2.826.0.1.3680043.10.1234.901"),
                           QStringLiteral("Dra. Helena Nogueira"), QStringLiteral("ECG pré-operatório")};
    // Version 1 with an order, so the identity takes the order's study UID and accession number,
    // which the tags below are checked against.
    const StudyIdentity identity = identityOf(exam, 1, order);
    const DicomStudyObjects objects = objectsOf(exam, identity);
    const Result<NetworkFailure> stored = m_network.store(m_peer, {objects.waveform, objects.report});
    ASSERT_TRUE(stored.ok()) << networkFailureText(stored, m_peer).toStdString();

    // The SOP instance UIDs are mapped to the PACS's own instance ids, and an empty id means the
    // object was not stored.
    const QString waveformId = m_rest->instanceId(identity.waveformInstanceUid);
    const QString reportId = m_rest->instanceId(identity.reportInstanceUid);
    ASSERT_FALSE(waveformId.isEmpty());
    ASSERT_FALSE(reportId.isEmpty());
    for (const QString& id : {waveformId, reportId}) {
        const QJsonObject tags =
            m_rest->getJson(QStringLiteral("/instances/%1/simplified-tags").arg(id)).object();
        // Person names come back in DICOM person-name form, with a trailing component separator,
        // and their non-ASCII letters are kept.
        EXPECT_EQ(tags[QLatin1String("PatientName")].toString(), QStringLiteral("João da Conceição^"));
        EXPECT_EQ(tags[QLatin1String("PatientID")].toString(), exam.patientId);
        // Dates are stored in the DICOM YYYYMMDD form.
        EXPECT_EQ(tags[QLatin1String("PatientBirthDate")].toString(), QStringLiteral("19580502"));
        EXPECT_EQ(tags[QLatin1String("StudyInstanceUID")].toString(), order.studyInstanceUid);
        EXPECT_EQ(tags[QLatin1String("AccessionNumber")].toString(), order.accessionNumber);
        EXPECT_EQ(tags[QLatin1String("ReferringPhysicianName")].toString(),
                  QStringLiteral("Dra. Helena Nogueira^"));
    }
    // One study, two series: the waveform's and the report's.
    const QJsonObject study = m_rest->getJson(QStringLiteral("/instances/%1/study").arg(waveformId)).object();
    // Two series in one study: the report's study ID must equal the waveform's.
    EXPECT_EQ(study[QLatin1String("Series")].toArray().size(), 2);
    EXPECT_EQ(
        m_rest->getJson(QStringLiteral("/instances/%1/study").arg(reportId)).object()[QLatin1String("ID")],
        study[QLatin1String("ID")]);

    // The PACS gives back the samples of the file export and the report page whole.
    QByteArray exported;
    // The same exam written by the file export is the reference, and the PACS copy's samples must
    // match it byte for byte.
    ASSERT_TRUE(dicomEcgBytes(exam, exported).ok());
    const auto fileExport = readDicom(exported);
    const auto held = readDicom(m_rest->get(QStringLiteral("/instances/%1/file").arg(waveformId)));
    ASSERT_TRUE(fileExport && held);
    // The first item of the waveform sequence holds the multiplex group with the samples and the
    // sampling frequency.
    DcmItem *expectedGroup = nullptr, *heldGroup = nullptr;
    ASSERT_TRUE(
        fileExport->getDataset()->findAndGetSequenceItem(DCM_WaveformSequence, expectedGroup, 0).good());
    ASSERT_TRUE(held->getDataset()->findAndGetSequenceItem(DCM_WaveformSequence, heldGroup, 0).good());
    const QByteArray samples = dicomBytes(*heldGroup, DCM_WaveformData);
    // Two bytes per sample for each lead in each frame.
    EXPECT_EQ(samples.size(), qsizetype(exam.frames) * kLeadCount * 2);
    EXPECT_EQ(samples, dicomBytes(*expectedGroup, DCM_WaveformData));
    EXPECT_EQ(dicomText(*heldGroup, DCM_SamplingFrequency), QStringLiteral("240"));
    const auto report = readDicom(m_rest->get(QStringLiteral("/instances/%1/file").arg(reportId)));
    ASSERT_TRUE(report);
    // startsWith rather than equality lets a trailing pad byte through, since DICOM values have
    // even length.
    EXPECT_TRUE(dicomBytes(*report->getDataset(), DCM_EncapsulatedDocument).startsWith(pdfPage()));
}

// Sending v1 twice must leave its 2 instances, not 4, while v2 adds 2 more instances to the same 2
// series, for 4 instances in 2 series.
TEST_F(Pacs, TheSameVersionSentAgainReplacesItAndANewVersionJoinsItsSeries)
{
    const ExportExam exam = examFor("TheSameVersionSentAgain");
    const StudyIdentity v1 = identityOf(exam, 1);
    const DicomStudyObjects objects = objectsOf(exam, v1);
    for (int send = 0; send < 2; ++send) {
        const Result<NetworkFailure> stored = m_network.store(m_peer, {objects.waveform, objects.report});
        ASSERT_TRUE(stored.ok()) << networkFailureText(stored, m_peer).toStdString();
    }
    const QString waveformId = m_rest->instanceId(v1.waveformInstanceUid);
    ASSERT_FALSE(waveformId.isEmpty());
    const QString studyPath = QStringLiteral("/instances/%1/study").arg(waveformId);
    // The study is found through the waveform instance, so both sends and v2 are counted against
    // one study ID.
    const QString studyId = m_rest->getJson(studyPath).object()[QLatin1String("ID")].toString();
    EXPECT_EQ(m_rest->getJson(QStringLiteral("/studies/%1/instances").arg(studyId)).array().size(), 2);

    const StudyIdentity v2 = identityOf(exam, 2);
    const DicomStudyObjects second = objectsOf(exam, v2);
    ASSERT_TRUE(m_network.store(m_peer, {second.waveform, second.report}).ok());
    EXPECT_EQ(m_rest->getJson(QStringLiteral("/studies/%1/instances").arg(studyId)).array().size(), 4);
    EXPECT_EQ(m_rest->getJson(QStringLiteral("/studies/%1/series").arg(studyId)).array().size(), 2);
}

TEST_F(Pacs, AnObjectThatIsNoDicomFileIsRefusedBeforeConnecting)
{
    // Bytes that do not parse as a DICOM file fail with BadObject.
    const Result<NetworkFailure> stored = m_network.store(m_peer, {QByteArray("not a DICOM file")});
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.reason(), NetworkFailure::BadObject);
}

// ---- Failures: each with a clear reason, within the timeout ----

enum class Target
{
    // Each target is a way a peer can fail: the two real servers under a wrong called AE title, a
    // port with no listener, or a loopback server that misbehaves in one of three ways.
    PacsWrongAeTitle,
    WorklistWrongAeTitle,
    NothingListening,
    SilentServer,
    ServerThatCloses,
    ServerThatAnswersGarbage
};

enum class Operation
{
    Echo,
    Store,
    Find
};

// One parameter row. Its name is both printed and used as the test's name suffix, so it must stay
// a valid gtest name made of letters, digits and underscores.
struct FailureCase
{
    const char* name;
    Target target;
    Operation operation;
    NetworkFailure expected;
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class NetworkFailures : public ::testing::TestWithParam<FailureCase>
{};

// The timeout in seconds given to every peer here; the elapsed-time bound below is derived from
// it.
constexpr int kTimeout = 2;

TEST_P(NetworkFailures, GiveAClearReasonWithinTheTimeout)
{
    const FailureCase c = GetParam();
    std::optional<BrokenServer> broken;
    // Loopback with port 0 by default; each target sets a real port, and the ASSERT_GT after the
    // switch catches one that did not.
    DicomPeer peer{QStringLiteral("127.0.0.1"), 0, QStringLiteral("QUORVEX_PACS"), QStringLiteral("QUORVEX"),
                   kTimeout};
    switch (c.target) {
    case Target::PacsWrongAeTitle:
        // Called once with no argument to see whether the PACS is up, then again with kTimeout to
        // get the peer with the short timeout.
        if (!testing::orthancPeer())
            GTEST_SKIP() << kNoOrthanc;
        peer = *testing::orthancPeer(kTimeout);
        // Only the called AE title changes, so the server is reached and rejects the association
        // itself.
        peer.calledAeTitle = QStringLiteral("NOT_THE_PACS");
        break;
    case Target::WorklistWrongAeTitle:
        if (!testing::worklistPeer())
            GTEST_SKIP() << kNoWorklist;
        peer = *testing::worklistPeer(kTimeout);
        peer.calledAeTitle = QStringLiteral("NOT_THE_MWL");
        break;
    case Target::NothingListening:
        // A port with no listener, so the connection is refused rather than timing out.
        peer.port = testing::closedPort();
        break;
    case Target::SilentServer:
        // The broken server is held in the optional so it stays alive for the whole call.
        broken.emplace(BrokenServer::Behaviour::Silent);
        peer.port = broken->port();
        break;
    case Target::ServerThatCloses:
        broken.emplace(BrokenServer::Behaviour::ClosesAtOnce);
        peer.port = broken->port();
        break;
    case Target::ServerThatAnswersGarbage:
        broken.emplace(BrokenServer::Behaviour::AnswersGarbage);
        peer.port = broken->port();
        break;
    }
    ASSERT_GT(peer.port, 0);

    DcmtkDicomNetwork network;
    const ExportExam exam = examFor("failures");
    QElapsedTimer clock;
    clock.start();
    Result<NetworkFailure> result;
    switch (c.operation) {
    case Operation::Echo:
        result = network.echo(peer);
        break;
    case Operation::Store:
        // Only the waveform is sent, built from a shared exam, since the store is never expected
        // to reach a study.
        result = network.store(peer, {objectsOf(exam, identityOf(exam, 1)).waveform});
        break;
    case Operation::Find:
        // status() turns the find answer into the same Result<NetworkFailure> type as the other
        // operations.
        result =
            network.findWorklist(peer, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)))
                .status();
        break;
    }
    // Only the network call is timed, not the setup or the object building.
    const qint64 elapsed = clock.elapsed();
    ASSERT_FALSE(result.ok());
    // Compared as ints so a mismatch prints both numbers, with the failure text beside them.
    EXPECT_EQ(int(result.reason()), int(c.expected)) << networkFailureText(result, peer).toStdString();
    // Not a speed target: a wait that the timeout does not end would hang the window's work.
    EXPECT_LT(elapsed, (kTimeout + 3) * 1000);
    // Every failure must also produce a non-empty text for the user.
    EXPECT_FALSE(networkFailureText(result, peer).isEmpty());
}

// Each case is named after its name field; the closing and garbage servers are only tried with
// echo.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkFailures,
    ::testing::Values(
        FailureCase{"EchoToThePacsUnderAWrongAeTitle", Target::PacsWrongAeTitle, Operation::Echo,
                    NetworkFailure::CalledAeTitleRejected},
        FailureCase{"StoreToThePacsUnderAWrongAeTitle", Target::PacsWrongAeTitle, Operation::Store,
                    NetworkFailure::CalledAeTitleRejected},
        FailureCase{"WorklistUnderAWrongAeTitle", Target::WorklistWrongAeTitle, Operation::Find,
                    NetworkFailure::CalledAeTitleRejected},
        FailureCase{"EchoWhereNothingListens", Target::NothingListening, Operation::Echo,
                    NetworkFailure::ConnectionRefused},
        FailureCase{"StoreWhereNothingListens", Target::NothingListening, Operation::Store,
                    NetworkFailure::ConnectionRefused},
        FailureCase{"WorklistWhereNothingListens", Target::NothingListening, Operation::Find,
                    NetworkFailure::ConnectionRefused},
        FailureCase{"EchoToASilentServer", Target::SilentServer, Operation::Echo, NetworkFailure::Timeout},
        FailureCase{"StoreToASilentServer", Target::SilentServer, Operation::Store, NetworkFailure::Timeout},
        FailureCase{"WorklistFromASilentServer", Target::SilentServer, Operation::Find,
                    NetworkFailure::Timeout},
        FailureCase{"EchoToAServerThatCloses", Target::ServerThatCloses, Operation::Echo,
                    NetworkFailure::ConnectionLost},
        FailureCase{"EchoToAServerThatAnswersGarbage", Target::ServerThatAnswersGarbage, Operation::Echo,
                    NetworkFailure::BadResponse}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The worklist ----

class Worklist : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto peer = testing::worklistPeer();
        if (!peer)
            GTEST_SKIP() << kNoWorklist;
        m_peer = *peer;
    }

    // This station's orders of 4 March 2025, by requested procedure ID.
    std::map<QString, ScheduledProcedure> ordersOfTheDay()
    {
        // Orders are keyed by requested procedure ID; std::map keeps them sorted by key, and with
        // duplicate IDs the last one wins. On a failed query, a non-fatal failure is recorded and
        // the map comes back empty.
        const auto answer = m_network.findWorklist(
            m_peer, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)));
        EXPECT_TRUE(answer.ok()) << networkFailureText(answer.status(), m_peer).toStdString();
        std::map<QString, ScheduledProcedure> byId;
        if (answer.ok())
            for (const ScheduledProcedure& p : answer.value())
                byId[p.requestedProcedureId] = p;
        return byId;
    }

    DicomPeer m_peer;
    DcmtkDicomNetwork m_network;
};

TEST_F(Worklist, ListsOnlyTheStationsEcgsOfTheDay)
{
    // The IDs come out sorted from the map, so the comparison does not depend on the order in
    // which the server answered.
    const auto orders = ordersOfTheDay();
    QStringList ids;
    for (const auto& [id, p] : orders)
        ids.append(id);
    // Not the other station's, the next day's nor the CT.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("RP0001"), QStringLiteral("RP0002"), QStringLiteral("RP0003"),
                                QStringLiteral("RP0004")}));
}

// One expected worklist item. An empty QString or an invalid QDate means the field must come back
// empty or invalid.
struct ExpectedOrder
{
    const char* id;
    QString patient;
    QString patientId;
    QDate birthDate;
    ScheduledSex sex;
    QString accession;
    QString procedure;
    QString referring;
    QTime time;
    QString studyUid;
    QString station;
    QString stepDescription;
    ScheduledProcedure::Problems problems;
};

void PrintTo(const ExpectedOrder& o, std::ostream* os)
{
    *os << o.id;
}

// The Worklist fixture is reused, so these cases skip in the same way when the server is down.
class WorklistOrder : public Worklist, public ::testing::WithParamInterface<ExpectedOrder>
{};

TEST_P(WorklistOrder, IsReadByItsCharacterSetAndMadeSafe)
{
    const ExpectedOrder e = GetParam();
    const auto orders = ordersOfTheDay();
    const auto found = orders.find(QString::fromLatin1(e.id));
    ASSERT_NE(found, orders.end());
    const ScheduledProcedure& p = found->second;
    EXPECT_EQ(p.patientName.displayName(), e.patient);
    EXPECT_EQ(p.patientId, e.patientId);
    EXPECT_EQ(p.birthDate, e.birthDate);
    EXPECT_EQ(p.sex, e.sex);
    EXPECT_EQ(p.accessionNumber, e.accession);
    EXPECT_EQ(p.requestedProcedureDescription, e.procedure);
    EXPECT_EQ(p.referringPhysician.displayName(), e.referring);
    // Fixed, because the query asked for that one day.
    EXPECT_EQ(p.scheduledDate, QDate(2025, 3, 4));
    EXPECT_EQ(p.scheduledTime, e.time);
    EXPECT_EQ(p.studyInstanceUid, e.studyUid);
    EXPECT_EQ(p.stationAeTitle, e.station);
    EXPECT_EQ(p.modality, QStringLiteral("ECG"));
    EXPECT_EQ(p.scheduledStepDescription, e.stepDescription);
    // Compared as ints so a differing problem flag shows up as numbers.
    EXPECT_EQ(int(p.problems), int(e.problems));
}

using P = ScheduledProcedure::Problem;

// In the third row each Dropped flag goes with an empty field, and TextCut, InvalidDate and
// ExtraValues go with the cut text, the invalid birth date and the extra values.
INSTANTIATE_TEST_SUITE_P(
    Items, WorklistOrder,
    ::testing::Values(ExpectedOrder{"RP0001",
                                    QStringLiteral("JOÃO CARLOS SILVA"),
                                    QStringLiteral("12345"),
                                    QDate(1958, 5, 2),
                                    ScheduledSex::Male,
                                    QStringLiteral("ACC0001"),
                                    QStringLiteral("ECG de repouso"),
                                    QStringLiteral("DRA. MARIA SOUZA"),
                                    QTime(8, 30),
                                    QStringLiteral("1.2.826.0.1.3680043.10.1234.1"),
                                    QStringLiteral("QUORVEX"),
                                    QStringLiteral("Eletrocardiograma"),
                                    {}},
                      ExpectedOrder{"RP0002",
                                    QStringLiteral("MARIA JOSÉ GONÇALVES"),
                                    QStringLiteral("67890"),
                                    QDate(1962, 7, 15),
                                    ScheduledSex::Female,
                                    QStringLiteral("ACC0002"),
                                    QStringLiteral("Avaliação pré-operatória"),
                                    QStringLiteral("ANTÔNIO CONCEIÇÃO"),
                                    QTime(9, 15),
                                    QStringLiteral("1.2.826.0.1.3680043.10.1234.2"),
                                    QStringLiteral("QUORVEX"),
                                    QStringLiteral("Eletrocardiograma"),
                                    {}},
                      ExpectedOrder{
                          "RP0003", QStringLiteral("SRA. ANA [31m PÉREZ JR. EXTRA"), QString(), QDate(),
                          ScheduledSex::Unknown, QString(),
                          QStringLiteral("Eletrocardiograma de repouso com doze derivações, pré-operatório"),
                          QStringLiteral("DR. LIVE O'NEIL"), QTime(10, 30), QString(), QString(),
                          QStringLiteral("ECG urgente"),
                          P::PatientIdDropped | P::AccessionDropped | P::StudyUidDropped | P::StationDropped |
                              P::TextCut | P::InvalidDate | P::ExtraValues},
                      ExpectedOrder{"RP0004",
                                    QStringLiteral("CÉLIA ARAÚJO 2J"),
                                    QStringLiteral("24680"),
                                    QDate(1945, 1, 1),
                                    ScheduledSex::Other,
                                    QStringLiteral("ACC0004"),
                                    QStringLiteral("ECG^controle=anual"),
                                    QString(),
                                    QTime(11, 0),
                                    QStringLiteral("1.2.826.0.1.3680043.10.1234.4"),
                                    QStringLiteral("QUORVEX"),
                                    QStringLiteral("Eletrocardiograma"),
                                    {}}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(Worklist, GivesAHundredOrders)
{
    // Only the called AE title changes; it comes from the test support and picks the server's
    // hundred-item answer.
    DicomPeer hundred = m_peer;
    hundred.calledAeTitle = testing::worklistHundredAeTitle();
    const auto answer =
        m_network.findWorklist(hundred, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)));
    ASSERT_TRUE(answer.ok()) << networkFailureText(answer.status(), hundred).toStdString();
    // Asserted first, so front and back below never run on an empty list.
    ASSERT_EQ(answer.value().size(), 100u);
    QStringList accessions;
    for (const ScheduledProcedure& p : answer.value())
        accessions.append(p.accessionNumber);
    accessions.sort();
    // After sorting, the first and last accession numbers show that both ends of the range
    // arrived.
    EXPECT_EQ(accessions.front(), QStringLiteral("B001"));
    EXPECT_EQ(accessions.back(), QStringLiteral("B100"));
}

TEST_F(Worklist, AQueryTheServerRefusesGivesItsFailureStatus)
{
    // Two modalities where the worklist model allows one: the server answers "identifier does not
    // match SOP class".
    WorklistQuery query = WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4));
    // The backslash is DICOM's value separator, so the server receives two values: ECG and CT.
    query.modality = QStringLiteral("ECG\\CT");
    const auto answer = m_network.findWorklist(m_peer, query);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.reason(), NetworkFailure::PeerFailure);
    EXPECT_TRUE(answer.detail().startsWith(QLatin1String("status 0xa900"))) << answer.detail().toStdString();
}

TEST_F(Worklist, AnAnswerLongerThanTheLimitIsRefusedNotShownInPart)
{
    DicomPeer hundred = m_peer;
    hundred.calledAeTitle = testing::worklistHundredAeTitle();
    // A network built with 50, a number the failure detail must name, facing the hundred-item
    // answer; the whole answer must fail rather than return part of it.
    DcmtkDicomNetwork network(50);
    const auto answer =
        network.findWorklist(hundred, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)));
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.reason(), NetworkFailure::BadResponse);
    EXPECT_TRUE(answer.detail().contains(QLatin1String("50"))) << answer.detail().toStdString();
    // The association ended cleanly: the server answers the next query.
    EXPECT_TRUE(
        m_network.findWorklist(hundred, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)))
            .ok());
}

// A worklist server that accepts the query and then stalls: the answer's wait ends with the timeout.
TEST(WorklistStall, AServerThatStallsInTheMiddleOfTheAnswerIsLeftAfterTheTimeout)
{
    const QString server = QStringLiteral("wlmscpfs");
    QTemporaryDir dir;
    // The directory is named after the called AE title the peer uses below, and the item is
    // converted from a test dump into it.
    QDir(dir.path()).mkpath(QStringLiteral("SLOW"));
    QFile(dir.filePath(QStringLiteral("SLOW/lockfile"))).open(QIODevice::WriteOnly);
    QProcess dump;
    dump.start(QStringLiteral("dump2dcm"),
               {QStringLiteral("-q"), QStringLiteral(QUORVEX_TEST_DATA_DIR "/worklist/01-plain.dump"),
                dir.filePath(QStringLiteral("SLOW/item.wl"))});
    // Skipped when the converter is missing or fails.
    if (!dump.waitForFinished(10000) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        GTEST_SKIP() << "dump2dcm (Debian dcmtk) is not installed";
    // A port with nothing listening is reused as a free port for the server to bind.
    const int port = testing::closedPort();
    QProcess stalling;
    stalling.start(server, {QStringLiteral("-s"), QStringLiteral("-dhl"), QStringLiteral("--sleep-during"),
                            QStringLiteral("30"), QStringLiteral("-dfp"), dir.path(), QString::number(port)});
    // waitForStarted only proves the process was launched, not that it is listening, hence the
    // echo loop below.
    if (!stalling.waitForStarted(5000))
        GTEST_SKIP() << "wlmscpfs (Debian dcmtk) is not installed";
    DcmtkDicomNetwork network;
    const DicomPeer peer{QStringLiteral("127.0.0.1"), port, QStringLiteral("SLOW"), QStringLiteral("QUORVEX"),
                         kTimeout};
    // The server may take a moment to listen.
    for (int i = 0; i < 50 && network.echo(peer).reason() == NetworkFailure::ConnectionRefused; ++i)
        QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    const auto answer =
        network.findWorklist(peer, WorklistQuery::forDay(QStringLiteral("QUORVEX"), QDate(2025, 3, 4)));
    // Taken before the kill, so stopping the server is not counted.
    const qint64 elapsed = clock.elapsed();
    // The server is stopped before the checks, so a failing ASSERT does not leave it running.
    stalling.kill();
    stalling.waitForFinished(5000);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.reason(), NetworkFailure::Timeout)
        << networkFailureText(answer.status(), peer).toStdString();
    EXPECT_LT(elapsed, (kTimeout + 3) * 1000);
}

} // namespace
} // namespace quorvex
