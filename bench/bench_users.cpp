// The patient registry's search as the receptionist types, end to end (the key press, the query, the
// patients' grid read again around the patient found and the exams' grid of that patient, both
// drawn), on the generated database of 100 000 patients and 1 000 000 exams; and the password
// check of a login, slow on purpose.

#include "app/core/examnavigation.h"
#include "app/core/openexam.h"
#include "app/core/patientregistry.h"
#include "app/registry/patientlistmodel.h"
#include "capture/leadsamples.h"
#include "generateddatabase.h"
#include "platform/messagesink.h"
#include "storage/examwindowtexts.h"
#include "users/passwordhash.h"
#include "users/sessionstate.h"
#include "app/registry/patientregistrywindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace quorvex {
namespace {

class QuietSink : public MessageSink
{
public:
    void show(const QString&) override {}
    bool confirm(const QString&, const QString&) override { return true; }
};

// What a receptionist types into the search box, one key at a time.
const char* const kTyped[] = {"M",       "Ma",       "Mar",       "Mari",    "Maria",    "Maria ",
                              "Maria S", "Maria Sa", "Maria San", "Z",       "Zi",       "Zil",
                              "Zild",    "Zilda",    "Zilda ",    "Zilda M", "Zilda Mo", "Zilda Mou"};

// upto 0: the patients' grid's search alone (one row asked where the match stands; no page read when it is among the rows shown); 1: the key press with the grids read; 2: the whole, the grids drawn.
void registrySearch(benchmark::State& state, const bench::Engine* engine)
{
    std::unique_ptr<DataModule> m = bench::openGenerated(*engine);
    if (!m) {
        state.SkipWithError("database not available");
        return;
    }
    OpenExam exam(QDate::currentDate(), 1);
    auto samples = std::make_unique<LeadSamples>();
    SessionState session;
    ExamNavigation navigation;
    ExamWindowTexts texts;
    QuietSink sink;
    PatientRegistry registry(m.get(), nullptr, exam, *samples, session, navigation, texts, sink);
    PatientRegistryWindow window(registry, session, sink);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("txtNome"));
    auto* patients = window.findChild<QTableView*>(QStringLiteral("DBGrid2"));
    auto* model = patients ? dynamic_cast<PatientListModel*>(patients->model()) : nullptr;
    if (!box || !model) {
        state.SkipWithError("registry window without its search box");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // The key is pressed on the text typed so far; the grids are drawn before the next key.
        state.PauseTiming();
        box->setText(QString::fromUtf8(kTyped[i++ % std::size(kTyped)]));
        state.ResumeTiming();
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(model->showMatch(box->text()).ok());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(box, &press);
        if (state.range(0) == 1)
            continue;
        QApplication::processEvents();
    }
    if (registry.currentPatientName().isEmpty())
        state.SkipWithError("the search found nobody");
}

void loginHashCheck(benchmark::State& state)
{
    const QString password = QStringLiteral("senha-da-clinica");
    const QByteArray stored = PasswordHash::hash(password);
    for (auto _ : state) {
        const bool ok = PasswordHash::verify(stored, password);
        if (!ok)
            state.SkipWithError("the password did not verify");
        benchmark::DoNotOptimize(ok);
    }
}

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    using namespace quorvex;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    static const std::vector<bench::Engine> list = bench::engines();
    // Wall-clock times: what the user waits for.
    for (const bench::Engine& e : list) {
        benchmark::RegisterBenchmark((std::string("BM_RegistrySearchPerKeyPress/") + e.name).c_str(),
                                     registrySearch, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->ArgName("upto")
            ->DenseRange(0, 2);
    }
    benchmark::RegisterBenchmark("BM_LoginHashCheck", loginHashCheck)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
