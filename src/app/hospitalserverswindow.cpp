/*
 * Builds a dialog with one line edit per HospitalField, split between a PACS group and a worklist
 * group. It fills the edits from the settings file and turns them back into a HospitalServers
 * value through typed(). Both the connection tests and Salvar start from typed(). A refused field
 * is named in the status line and selected; a failed save is shown in red; a successful save
 * accepts the dialog. Tests can run only when a DicomNetworkRunner was given. While one runs, both
 * test buttons are disabled and the cursor shows busy.
 */
#include "app/hospitalserverswindow.h"

#include "app/settings/hospitalconnectiontest.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvex {

namespace {

// The value controls: object name (tests and accessibility tools find them by it), caption, and
// whether the value is a number.
struct FieldControl
{
    // Used as the index into m_fields and matched against the field that the rules report as
    // invalid.
    HospitalField field;
    const char* name;
    const char* caption;
    // Number fields get the shared digits validator; text fields get a 64-character limit instead.
    bool number;
};

// The order matters: every entry from WorklistHost on goes to the worklist group, so PACS entries
// must come first, and rows appear in each group in this order.
const FieldControl kControls[] = {
    {HospitalField::PacsHost, "PacsHost", "Host", false},
    {HospitalField::PacsPort, "PacsPort", "Porta", true},
    {HospitalField::PacsAeTitle, "PacsAeTitle", "AE Title do PACS", false},
    {HospitalField::LocalAeTitle, "LocalAeTitle", "AE Title desta estação", false},
    {HospitalField::TimeoutSeconds, "TimeoutSeconds", "Tempo limite (s)", true},
    {HospitalField::WorklistHost, "WorklistHost", "Host", false},
    {HospitalField::WorklistPort, "WorklistPort", "Porta", true},
    {HospitalField::WorklistAeTitle, "WorklistAeTitle", "AE Title", false},
};

// A number as typed; none (-1, which the rules refuse) when the field is empty.
int number(const QLineEdit* edit)
{
    bool ok = false;
    // toInt fails on empty text. The validator allows at most six digits, so any typed number fits
    // in an int; for example, "104" gives 104.
    const int n = edit->text().toInt(&ok);
    return ok ? n : -1;
}

QString numberText(int n)
{
    // The reverse of number: a negative value, such as the -1 of an empty field, is shown as an
    // empty field.
    return n < 0 ? QString() : QString::number(n);
}

} // namespace

HospitalServersWindow::HospitalServersWindow(HospitalServersFile file, DicomNetworkRunner* runner,
                                             QWidget* parent)
    : QDialog(parent), m_file(std::move(file))
{
    setObjectName(QStringLiteral("HospitalServersWindow"));
    setWindowTitle(QStringLiteral("PACS e lista de trabalho"));

    auto* pacsBox = new QGroupBox(QStringLiteral("PACS"), this);
    pacsBox->setObjectName(QStringLiteral("PacsBox"));
    auto* worklistBox = new QGroupBox(QStringLiteral("Lista de trabalho"), this);
    worklistBox->setObjectName(QStringLiteral("WorklistBox"));
    auto* pacsForm = new QFormLayout(pacsBox);
    auto* worklistForm = new QFormLayout(worklistBox);
    // One validator shared by all number fields and owned by the dialog. It accepts zero to six
    // digits, so a number field can be cleared.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this);
    for (const FieldControl& c : kControls) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(c.name));
        if (c.number)
            edit->setValidator(digits);
        else
            edit->setMaxLength(64);
        // This relies on WorklistHost coming after all the PACS fields in HospitalField.
        const bool worklist = c.field >= HospitalField::WorklistHost;
        (worklist ? worklistForm : pacsForm)->addRow(QString::fromUtf8(c.caption), edit);
        // Stored by the field's enum value, not by its position in the loop.
        m_fields[std::size_t(c.field)] = edit;
    }

    // The fields of both servers start at one column.
    int labelWidth = 0;
    // Two passes are needed: the first finds the widest label across both groups, and the second
    // gives every label that width. This lines up the edits of two separate form layouts.
    // labelForField returns null for the layout that does not hold the edit.
    for (QLineEdit* edit : m_fields)
        for (QFormLayout* form : {pacsForm, worklistForm})
            if (QWidget* label = form->labelForField(edit))
                labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLineEdit* edit : m_fields)
        for (QFormLayout* form : {pacsForm, worklistForm})
            if (QWidget* label = form->labelForField(edit))
                label->setMinimumWidth(labelWidth);

    m_testPacs = new QPushButton(QStringLiteral("Testar conexão"), pacsBox);
    m_testPacs->setObjectName(QStringLiteral("TestarPacs"));
    pacsForm->addRow(QString(), m_testPacs);
    // This note explains why the worklist group has no AE title or timeout of its own for this
    // station.
    auto* shared =
        new QLabel(QStringLiteral("Usa o AE Title desta estação e o tempo limite do PACS."), worklistBox);
    shared->setWordWrap(true);
    worklistForm->addRow(shared);
    m_testWorklist = new QPushButton(QStringLiteral("Testar conexão"), worklistBox);
    m_testWorklist->setObjectName(QStringLiteral("TestarListaTrabalho"));
    worklistForm->addRow(QString(), m_testWorklist);

    // What the last test, or the last attempt to save, answered.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Situacao"));
    m_status->setWordWrap(true);
    m_status->setMinimumHeight(48);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* saveButton = new QPushButton(QStringLiteral("Salvar"), this);
    saveButton->setObjectName(QStringLiteral("Salvar"));
    saveButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("Cancelar"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pacsBox);
    layout->addWidget(worklistBox);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(saveButton, &QPushButton::clicked, this, &HospitalServersWindow::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without a runner, m_test stays null and the test buttons are never connected, so test() is
    // reached only when m_test exists.
    if (runner) {
        m_test = new HospitalConnectionTest(*runner, this);
        connect(m_test, &HospitalConnectionTest::runningChanged, this, [this](bool running) {
            m_testPacs->setEnabled(!running);
            m_testWorklist->setEnabled(!running);
            setCursor(running ? Qt::BusyCursor : Qt::ArrowCursor);
        });
        connect(m_test, &HospitalConnectionTest::finished, this, &HospitalServersWindow::testFinished);
        connect(m_testPacs, &QPushButton::clicked, this, [this] { test(HospitalServer::Pacs); });
        connect(m_testWorklist, &QPushButton::clicked, this, [this] { test(HospitalServer::Worklist); });
    } else {
        m_testPacs->setEnabled(false);
        m_testWorklist->setEnabled(false);
    }
    // Filled last, once every edit is in m_fields.
    fill(m_file.load());
}

HospitalServers HospitalServersWindow::typed() const
{
    const auto text = [this](HospitalField f) { return m_fields[std::size_t(f)]->text(); };
    // An empty number field reads as -1, which leaves the refusal to the rules rather than to the
    // window.
    const auto value = [this](HospitalField f) { return number(m_fields[std::size_t(f)]); };
    HospitalServers s;
    // fill maps these same fields back as host, port, calledAeTitle, callingAeTitle and
    // timeoutSeconds.
    s.pacs = {text(HospitalField::PacsHost), value(HospitalField::PacsPort), text(HospitalField::PacsAeTitle),
              text(HospitalField::LocalAeTitle), value(HospitalField::TimeoutSeconds)};
    s.worklist.host = text(HospitalField::WorklistHost);
    s.worklist.port = value(HospitalField::WorklistPort);
    s.worklist.calledAeTitle = text(HospitalField::WorklistAeTitle);
    return s;
}

void HospitalServersWindow::fill(const HospitalServers& s)
{
    const auto set = [this](HospitalField f, const QString& text) {
        m_fields[std::size_t(f)]->setText(text);
    };
    set(HospitalField::PacsHost, s.pacs.host);
    set(HospitalField::PacsPort, numberText(s.pacs.port));
    set(HospitalField::PacsAeTitle, s.pacs.calledAeTitle);
    set(HospitalField::LocalAeTitle, s.pacs.callingAeTitle);
    set(HospitalField::TimeoutSeconds, numberText(s.pacs.timeoutSeconds));
    set(HospitalField::WorklistHost, s.worklist.host);
    set(HospitalField::WorklistPort, numberText(s.worklist.port));
    set(HospitalField::WorklistAeTitle, s.worklist.calledAeTitle);
}

void HospitalServersWindow::test(HospitalServer server)
{
    const HospitalServers values = typed();
    // When start refuses the typed values, nothing runs and the field is pointed at. The running
    // text is shown only if the test is still running after start returns.
    if (const std::optional<InvalidField> invalid = m_test->start(server, values)) {
        pointAt(*invalid);
        return;
    }
    if (m_test->running())
        say(connectionTestRunningText(server, values.peer(server)), false);
}

void HospitalServersWindow::testFinished(const ConnectionTestOutcome& outcome)
{
    // The status turns red exactly when the outcome's result is not ok.
    say(connectionTestText(outcome), !outcome.result.ok());
}

void HospitalServersWindow::save()
{
    const HospitalServers values = typed();
    // Values are checked first, then written. The dialog closes only when both succeed, so on a
    // write failure the typed values stay on screen.
    if (const std::optional<InvalidField> invalid = check(values)) {
        pointAt(*invalid);
        return;
    }
    if (const Result<HospitalServersFailure> saved = m_file.save(values); !saved) {
        say(hospitalServersFailureText(saved), true);
        return;
    }
    accept();
}

void HospitalServersWindow::say(const QString& text, bool failure)
{
    m_status->setText(text);
    // An empty style sheet restores the label's default colour, so a later success clears an
    // earlier red.
    m_status->setStyleSheet(failure ? QStringLiteral("color: #b00020;") : QString());
}

void HospitalServersWindow::pointAt(const InvalidField& invalid)
{
    say(invalidFieldText(invalid), true);
    QLineEdit* edit = m_fields[std::size_t(invalid.field)];
    // Focus plus selection lets the user type over the refused value at once.
    edit->setFocus();
    edit->selectAll();
}

} // namespace quorvex
