// "Testar conexão" against the local Orthanc that scripts/services/orthanc.sh starts: the values
// saved in the settings file and read back as the window reads them reach the real PACS through
// the DICOM network; skipped, saying why, when Orthanc is not running.
#include "app/settings/hospitalconnectiontest.h"
#include "app/settings/hospitalservers.h"
#include "platform/dcmtk/dcmtkdicomnetwork.h"
#include "platform/dicomnetworkrunner.h"
#include "platform/testservers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvex {
namespace {

// Seconds the PACS is given to answer; the wait for the outcome allows five more, so with 3 the
// loop below gives up after 8000 ms.
constexpr int kTimeout = 3;

// One echo case; its name becomes the test name through the generator at the instantiation.
struct OrthancCase
{
    const char* name;
    // When null the called AE title stays as orthancPeer gave it; "NOT_THE_PACS" makes Orthanc
    // refuse the association.
    const char* calledAeTitle; // null: Orthanc's own
    bool answers;
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const OrthancCase& c, std::ostream* os)
{
    *os << c.name;
}

class HospitalServersOrthanc : public ::testing::TestWithParam<OrthancCase>
{};

TEST_P(HospitalServersOrthanc, TheConnectionTestTellsWhatThePacsAnswered)
{
    // An empty peer means no Orthanc answered within kTimeout, and the test is skipped rather than
    // failed.
    const std::optional<DicomPeer> orthanc = testing::orthancPeer(kTimeout);
    if (!orthanc)
        GTEST_SKIP() << "Orthanc is not running (scripts/services/orthanc.sh starts it)";
    // processEvents below and the queued finished signal need a core application to exist.
    testing::ensureApplication();

    HospitalServers typed;
    typed.pacs = *orthanc;
    if (GetParam().calledAeTitle)
        typed.pacs.calledAeTitle = QString::fromLatin1(GetParam().calledAeTitle);
    QTemporaryDir dir;
    const HospitalServersFile file(dir.filePath(QStringLiteral("quorvex.INI")));
    // The test reads the settings back with file.load() below, so what reaches the network is what
    // the window would read, not `typed` itself.
    ASSERT_TRUE(file.save(typed));

    DicomNetworkRunner runner(std::make_shared<DcmtkDicomNetwork>());
    HospitalConnectionTest test(runner);
    std::optional<ConnectionTestOutcome> outcome;
    QObject::connect(&test, &HospitalConnectionTest::finished,
                     [&](const ConnectionTestOutcome& o) { outcome = o; });
    // start gives an InvalidField only when a value is refused; empty means the echo was handed to
    // the runner.
    ASSERT_FALSE(test.start(HospitalServer::Pacs, file.load()).has_value());
    QDeadlineTimer deadline((kTimeout + 5) * 1000);
    // Events are pumped in 20 ms slices until finished stores an outcome or the deadline passes.
    while (!outcome && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(outcome.has_value());

    const QString text = connectionTestText(*outcome);
    if (GetParam().answers) {
        EXPECT_TRUE(outcome->result) << text.toStdString();
    } else {
        ASSERT_FALSE(outcome->result);
        // Both the reason and the text shown to the user must name the refused title.
        EXPECT_EQ(outcome->result.reason(), NetworkFailure::CalledAeTitleRejected) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("não reconhece o título AE \"NOT_THE_PACS\"")))
            << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Echo, HospitalServersOrthanc,
                         ::testing::Values(OrthancCase{"ThePacsAnswers", nullptr, true},
                                           OrthancCase{"AWrongAeTitleIsRefused", "NOT_THE_PACS", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvex
