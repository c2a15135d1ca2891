/*
 * Builds the patient registry dialog, which has two tabs. The patients tab has a name search, a
 * patients grid, and below it that patient's exams grid; the users tab has its own search and
 * grid. The grids are paged models over the clinic database and are created only when the registry
 * has a database; without one, the grids stay empty and their selection, scroll and double-click
 * handlers are never connected. The registry object holds the selections and rights. This window
 * forwards clicks and key presses to it, shows its failures through the message sink, and after
 * each action rereads the grids around the registry's selected rows. activate runs on every show
 * and after each registration window is opened.
 */
#include "app/registry/patientregistrywindow.h"

#include "app/core/patientregistry.h"
#include "app/registry/examlistmodel.h"
#include "app/registry/patientlistmodel.h"
#include "app/registry/userlistmodel.h"
#include "format/texts.h"
#include "platform/messagesink.h"
#include "storage/clinicstore.h"
#include "storage/userrecords.h"
#include "users/sessionstate.h"
#include "users/windows/patientregistrationwindow.h"
#include "users/windows/userregistrationwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// Auto-default is turned off so that Enter pressed in the dialog does not click whichever button
// last had focus.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Grids are read-only, select one whole row at a time, have 22-pixel rows and no row header. The
// last column stretches, which is how a column list's last entry takes the remaining width.
QTableView* grid(QWidget* parent, const char* name)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// The columns of the grids: title, text, width.
QString dateText(const QDate& date)
{
    // A date that is not valid, such as an unset one, leaves the cell empty instead of being
    // formatted; timeText below does the same for times.
    return date.isValid() ? format::shortDate(date) : QString();
}

QString timeText(const QTime& time)
{
    return time.isValid() ? format::columnTime(time) : QString();
}

// Only the name column has a fixed width, 320 pixels. Sexo and Nascimento keep the view's default,
// and CPF, as the last column, is stretched by the header.
const ListColumn<PatientRow> kPatientColumns[] = {
    {"Nome", [](const PatientRow& r) { return r.name; }, 320},
    {"Sexo", [](const PatientRow& r) { return r.sex; }, kViewWidth},
    {"Nascimento", [](const PatientRow& r) { return dateText(r.birthDate); }, kViewWidth},
    {"CPF", [](const PatientRow& r) { return r.cpf; }, kViewWidth},
};
// Every exam column wide enough for its title; the physicians' names wider.
const ListColumn<ExamRow> kExamColumns[] = {
    {"Nro Exame", [](const ExamRow& r) { return r.number; }, kTitleWidth},
    {"Nome do Médico", [](const ExamRow& r) { return r.reportingPhysician; }, 200},
    {"CRM:", [](const ExamRow& r) { return r.reportingCrm; }, 120},
    {"Laudado em:", [](const ExamRow& r) { return dateText(r.reportDate); }, kTitleWidth},
    {"HoraLaudo", [](const ExamRow& r) { return timeText(r.reportTime); }, kTitleWidth},
    {"Registrado por :", [](const ExamRow& r) { return r.collector; }, 160},
    {"Registrado em:", [](const ExamRow& r) { return dateText(r.collectionDate); }, kTitleWidth},
    {"HoraColeta", [](const ExamRow& r) { return timeText(r.collectionTime); }, kTitleWidth},
    {"Modificado por:", [](const ExamRow& r) { return r.modifiedBy; }, kTitleWidth},
    {"Modificado em:", [](const ExamRow& r) { return dateText(r.modificationDate); }, kTitleWidth},
    {"HoraModificacao", [](const ExamRow& r) { return timeText(r.modificationTime); }, kTitleWidth},
};
// The users' birth date is shown exactly as the row holds it, without going through dateText.
const ListColumn<UserRow> kUserColumns[] = {
    {"Nome", [](const UserRow& r) { return r.name; }, 320},
    {"Perfil", [](const UserRow& r) { return r.profile; }, kViewWidth},
    {"Nascimento", [](const UserRow& r) { return r.birthDate; }, kViewWidth},
    {"CRM", [](const UserRow& r) { return r.crm; }, kViewWidth},
};

// The model on the view, its columns as wide as the table says.
template <typename Row>
void attach(QTableView* view, PagedListModel<Row>* model)
{
    // attach is only reached with a model, so a grid without a database keeps no model and no
    // selection model.
    view->setModel(model);
    const std::span<const ListColumn<Row>> columns = model->columns();
    // The titles first, then the widths given; the last column takes what remains.
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        // kTitleWidth columns are fitted to their contents, which for a freshly made empty model
        // means their header title. The last column is skipped because the header stretches it
        // anyway.
        if (columns[i].width == kTitleWidth)
            view->resizeColumnToContents(int(i));
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Only positive widths are fixed pixel sizes; kViewWidth (0) and kTitleWidth (-1) are left
        // alone. For example, "Nome do Médico" is set to 200 while "Nro Exame" keeps its fitted
        // width.
        if (columns[i].width > 0)
            view->horizontalHeader()->resizeSection(int(i), columns[i].width);
    }
}

// The line edit of a search box: the search runs at each key press, on the text before the key.
QLineEdit* searchBox(QWidget* parent, const char* name)
{
    // The key-press search is wired by the caller, which installs this window as the box's event
    // filter.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// The tabs are built before the hidden fields and the bottom buttons. buildPatientsTab must run
// before buildUsersTab, because it creates the user records that the users tab checks for.
PatientRegistryWindow::PatientRegistryWindow(PatientRegistry& registry, SessionState& session,
                                             MessageSink& messages, QWidget* cover, QWidget* parent)
    : QDialog(parent), m_registry(registry), m_session(session), m_messages(messages), m_cover(cover)
{
    setObjectName(QStringLiteral("TFrmPaciente"));
    setWindowTitle(QStringLiteral("Cadastro de Pacientes"));
    resize(1000, 700);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->addTab(buildPatientsTab(), QStringLiteral("Cadastro de Pacientes"));
    // The users tab widget is kept so that showRights and tabChanged can look up its index. Hiding
    // the tab does not remove it from the tab widget.
    m_usersTab = buildUsersTab();
    m_tabs->addTab(m_usersTab, QStringLiteral("Cadastro de Usuários"));

    // The logged-in user's name and CRM.
    m_txtMedico = new QLineEdit(this);
    // These fields are never shown; only setUser fills them.
    m_txtMedico->setObjectName(QStringLiteral("txtMedico"));
    m_txtMedico->hide();
    m_txtCRM = new QLineEdit(this);
    m_txtCRM->setObjectName(QStringLiteral("txtCRM"));
    m_txtCRM->hide();

    QPushButton* logout = button(this, "cmdCancela", QStringLiteral("Logout"));
    QPushButton* sair = button(this, "sBitBtn3", QStringLiteral("Sair"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(logout);
    bottom->addWidget(sair);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tabs, 1);
    column->addLayout(bottom);

    // Logout and Sair only call the registry. The dialog closes when the registry emits
    // closeRequested, not on the click itself.
    connect(logout, &QPushButton::clicked, &m_registry, &PatientRegistry::logout);
    connect(sair, &QPushButton::clicked, &m_registry, &PatientRegistry::leave);
    connect(&m_registry, &PatientRegistry::closeRequested, this, &QDialog::accept);
    // This is connected after both tabs are added, so the currentChanged signal emitted by the
    // first addTab never reaches tabChanged during construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &PatientRegistryWindow::tabChanged);
    showRights();
}

PatientRegistryWindow::~PatientRegistryWindow() = default;

// The registration windows are attached after construction. Until they are, the include, edit and
// choose-user handlers open nothing.
void PatientRegistryWindow::setRegistrationWindows(PatientRegistrationWindow& patients,
                                                   UserRegistrationWindow& users)
{
    m_patientRegistration = &patients;
    m_userRegistration = &users;
}

QWidget* PatientRegistryWindow::buildPatientsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("PacienteTab"));
    m_dbGrid2 = grid(tab, "DBGrid2");
    m_dbGrid1 = grid(tab, "DBGrid1");
    // The stores and models exist only with a database. Without one, m_patients, m_exams and
    // m_userRecords stay null, and every later use of them is guarded.
    if (Database* db = m_registry.database()) {
        m_clinic = std::make_unique<ClinicStore>(*db);
        m_userRecords = std::make_unique<UserRecords>(*db);
        m_patients = new PatientListModel(*m_clinic, kPatientColumns, this);
        m_exams = new ExamListModel(*m_clinic, kExamColumns, this);
        attach(m_dbGrid2, m_patients);
        attach(m_dbGrid1, m_exams);
    }
    m_txtNome = searchBox(tab, "txtNome");
    // Key presses in the box are intercepted here so eventFilter can search before the text
    // changes.
    m_txtNome->installEventFilter(this);

    QPushButton* alteraPaciente = button(tab, "cmdAlteraPaciente", QStringLiteral("Editar Paciente"));
    QPushButton* excluiPaciente = button(tab, "cmdExcluiPaciente", QStringLiteral("Excluir Paciente"));
    QPushButton* incluiPaciente = button(tab, "cmdIncluiPaciente", QStringLiteral("Incluir Paciente"));
    QPushButton* visualizaExame = button(tab, "cmdVisualizaExame", QStringLiteral("Visualizar  Exame"));
    // These two buttons are kept as members because showRights enables them according to the
    // user's rights.
    m_cmdAlteraExame = button(tab, "cmdAlteraExame", QStringLiteral("Editar  Exame"));
    m_cmdExcluiExame = button(tab, "cmdExcluiExame", QStringLiteral("Excluir Exame"));
    QPushButton* incluiExame = button(tab, "cmdIncluiExame", QStringLiteral("Incluir Exame"));
    QPushButton* impressao = button(tab, "cmdImpressao", QStringLiteral("Impressão"));
    QPushButton* exportar = button(tab, "sBitBtn1", QStringLiteral("Exportar dados"));
    QPushButton* importar = button(tab, "sBitBtn2", QStringLiteral("Importar dados"));
    QPushButton* exportarExame = button(tab, "cmdExportaExame", QStringLiteral("Exportar exame"));

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Procurar:"), tab));
    search->addWidget(m_txtNome, 1);
    auto* patientButtons = new QHBoxLayout;
    for (QPushButton* b : {incluiPaciente, alteraPaciente, excluiPaciente})
        patientButtons->addWidget(b);
    patientButtons->addStretch(1);
    auto* examButtons = new QHBoxLayout;
    for (QPushButton* b : {incluiExame, visualizaExame, m_cmdAlteraExame, m_cmdExcluiExame, impressao})
        examButtons->addWidget(b);
    examButtons->addStretch(1);
    for (QPushButton* b : {exportar, importar, exportarExame})
        examButtons->addWidget(b);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(search);
    layout->addWidget(m_dbGrid2, 3);
    layout->addLayout(patientButtons);
    layout->addWidget(m_dbGrid1, 2);
    layout->addLayout(examButtons);

    // The handlers are connected only when the models exist, since a view has no selection model
    // until setModel has been called in attach.
    if (m_patients) {
        connect(m_dbGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { patientGridClicked(current.row()); });
        connect(m_dbGrid2->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            // Reaching the very top loads the page before the first row. The scroll bar is then
            // moved down by the number of rows added, so the rows that were at the top stay in
            // view; for example, with 40 rows added, the value becomes 40.
            if (value != m_dbGrid2->verticalScrollBar()->minimum())
                return;
            if (const int added = m_patients->fetchEarlier(); added > 0)
                m_dbGrid2->verticalScrollBar()->setValue(added);
        });
        connect(m_dbGrid2, &QTableView::doubleClicked, this, [this] { editPatient(); });
    }
    if (m_exams) {
        connect(m_dbGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { examGridClicked(current.row()); });
        // A double-click opens the exam for viewing only (false). The Editar Exame button passes
        // true.
        connect(m_dbGrid1, &QTableView::doubleClicked, this, [this] { tell(m_registry.openExam(false)); });
    }

    connect(incluiPaciente, &QPushButton::clicked, this, &PatientRegistryWindow::includePatient);
    connect(alteraPaciente, &QPushButton::clicked, this, &PatientRegistryWindow::editPatient);
    // After a deletion attempt both grids are reread around the registry's selection, whether or
    // not the deletion succeeded.
    connect(excluiPaciente, &QPushButton::clicked, this, [this] {
        tell(m_registry.deletePatient());
        refreshGrids();
    });
    connect(m_cmdExcluiExame, &QPushButton::clicked, this, [this] {
        tell(m_registry.deleteExam());
        refreshExamGrid();
    });
    connect(incluiExame, &QPushButton::clicked, this, [this] { tell(m_registry.includeExam()); });
    connect(visualizaExame, &QPushButton::clicked, this, [this] { tell(m_registry.openExam(false)); });
    connect(m_cmdAlteraExame, &QPushButton::clicked, this, [this] { tell(m_registry.openExam(true)); });
    connect(impressao, &QPushButton::clicked, this, [this] { tell(m_registry.print()); });
    // Export calls the registry directly and refreshes nothing. Import is followed by a reread of
    // both grids, because it can add rows.
    connect(exportar, &QPushButton::clicked, &m_registry, &PatientRegistry::exportData);
    connect(exportarExame, &QPushButton::clicked, &m_registry, &PatientRegistry::exportExam);
    connect(importar, &QPushButton::clicked, this, [this] {
        m_registry.importData();
        refreshGrids();
    });
    return tab;
}

QWidget* PatientRegistryWindow::buildUsersTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("UsuarioTab"));
    m_dbGrid3 = grid(tab, "DBGrid3");
    if (m_userRecords) {
        m_users = new UserListModel(*m_userRecords, kUserColumns, this);
        attach(m_dbGrid3, m_users);
    }
    m_sEdit1 = searchBox(tab, "sEdit1");
    m_sEdit1->installEventFilter(this);
    QPushButton* alteracao = button(tab, "cmdAlteracao", QStringLiteral("Alterar Usuário"));
    QPushButton* excluir = button(tab, "cmdExcluir", QStringLiteral("Excluir Usuário"));
    QPushButton* inclusao = button(tab, "cmdInclusao", QStringLiteral("Incluir Usuário"));

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Procurar:"), tab));
    search->addWidget(m_sEdit1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {inclusao, alteracao, excluir})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(search);
    layout->addWidget(m_dbGrid3, 1);
    layout->addLayout(buttons);

    if (m_users) {
        connect(m_dbGrid3->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { userGridClicked(current.row()); });
    }
    connect(inclusao, &QPushButton::clicked, this, [this] {
        if (!m_userRegistration)
            return;
        // activate follows the open call, so rights and grids are read again from the registry.
        m_userRegistration->open(UserMode::Inclusao);
        activate();
    });
    connect(alteracao, &QPushButton::clicked, this, [this] { chooseUser(false); });
    connect(excluir, &QPushButton::clicked, this, [this] { chooseUser(true); });
    return tab;
}

// Successful results show nothing. A failure whose message text is empty also shows nothing.
template <typename Failed>
void PatientRegistryWindow::tell(const Failed& failed)
{
    if (failed.ok())
        return;
    if (const QString text = usersMessage(failed); !text.isEmpty())
        m_messages.show(text);
}

// Each time the dialog is shown, it takes the cover widget's geometry and then reactivates and
// reloads.
void PatientRegistryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_cover)
        setGeometry(m_cover->geometry());
    activate();
}

// The registry is activated first so that the rights and selections read afterwards are current.
// Clearing the search box runs no search, because searches run only on key presses.
void PatientRegistryWindow::activate()
{
    m_registry.activate();
    m_txtNome->clear();
    showRights();
    refreshGrids();
}

// If the users tab is current when its right is withdrawn, the patients tab is made current before
// the users tab is hidden, so the dialog never stays on a hidden page.
void PatientRegistryWindow::showRights()
{
    const RegistryRights& rights = m_registry.rights();
    const int users = m_tabs->indexOf(m_usersTab);
    if (!rights.usersTab && m_tabs->currentIndex() == users)
        m_tabs->setCurrentIndex(0);
    m_tabs->setTabVisible(users, rights.usersTab);
    m_cmdAlteraExame->setEnabled(rights.editExam);
    m_cmdExcluiExame->setEnabled(rights.deleteExam);
}

void PatientRegistryWindow::setUser(const QString& name, const QString& crm)
{
    m_txtMedico->setText(name);
    m_txtCRM->setText(crm);
}

// The selection model's signals are blocked, so currentRowChanged does not call patientGridClicked
// or similar handlers, which would select again and reload the grids. A negative row clears the
// selection; otherwise the row is scrolled to the top.
void PatientRegistryWindow::showRow(QTableView* view, int row)
{
    const QSignalBlocker blocker(view->selectionModel());
    if (row < 0) {
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex index = view->model()->index(row, 0);
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtTop);
    // The selection was set without its signal: the view draws it now.
    view->viewport()->update();
}

void PatientRegistryWindow::refreshGrids()
{
    if (m_patients) {
        // On a storage failure the model has already cleared itself, and -1 leaves nothing
        // selected.
        const ResultOf<int, StorageFailure> row = m_patients->reloadAround(m_registry.selectedPatientRow());
        showRow(m_dbGrid2, row ? row.value() : -1);
    }
    refreshExamGrid();
    // The users are read once their tab is shown.
    if (m_users && m_tabs->currentWidget() == m_usersTab) {
        const ResultOf<int, StorageFailure> row = m_users->reloadAround(m_registry.selectedUserRow());
        showRow(m_dbGrid3, row ? row.value() : -1);
    }
}

void PatientRegistryWindow::refreshExamGrid()
{
    if (!m_exams)
        return;
    // With no selected patient, showExamsOf empties the exam grid and returns -1, which clears the
    // selection.
    const std::optional<RowKey> patient = m_registry.selectedPatientRow();
    const ResultOf<int, StorageFailure> row = m_exams->showExamsOf(
        patient ? std::optional(domain::PatientId{patient->id}) : std::nullopt, m_registry.selectedExamRow());
    showRow(m_dbGrid1, row ? row.value() : -1);
}

bool PatientRegistryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The search runs as the key is pressed, on the text that stands in the box before it.
    if (event->type() == QEvent::KeyPress) {
        // An event filter sees a key press before the line edit does, so the text read is the text
        // before the key. For example, with "Jo" in the box, pressing "s" searches for "Jo".
        if (watched == m_txtNome && m_patients) {
            const std::optional<RowKey> before = m_registry.selectedPatientRow();
            const ResultOf<int, StorageFailure> found = m_patients->showMatch(m_txtNome->text());
            const PatientRow* match = found ? m_patients->row(found.value()) : nullptr;
            // A key that leaves the same patient selected changes nothing on the screen.
            if (match && (!before || before->id != match->id.value)) {
                m_registry.selectPatient(match->id);
                showRow(m_dbGrid2, found.value());
                refreshExamGrid();
            }
        } else if (watched == m_sEdit1 && m_users) {
            const ResultOf<int, StorageFailure> found = m_users->showMatch(m_sEdit1->text());
            // Unlike the patient search, a user match is reselected even when it is already the
            // selected user.
            if (const UserRow* match = found ? m_users->row(found.value()) : nullptr) {
                m_registry.selectUser(match->id);
                showRow(m_dbGrid3, found.value());
            }
        }
    }
    // The key is never consumed here, so the line edit still receives it after the search.
    return QDialog::eventFilter(watched, event);
}

// Reached from the grid's currentRowChanged. setText on the search box sends no key event, so it
// does not trigger a search. The exam grid is reloaded before the exam-grid rule and rights are
// reapplied.
void PatientRegistryWindow::patientGridClicked(int row)
{
    const PatientRow* patient = m_patients ? m_patients->row(row) : nullptr;
    if (!patient)
        return;
    m_registry.selectPatient(patient->id);
    m_txtNome->setText(m_registry.currentPatientName());
    refreshExamGrid();
    m_registry.applyExamGridRule();
    showRights();
}

// Selecting an exam changes only the exam-grid rule and the rights, not the grids themselves.
void PatientRegistryWindow::examGridClicked(int row)
{
    const ExamRow* exam = m_exams ? m_exams->row(row) : nullptr;
    if (!exam)
        return;
    m_registry.selectExam(exam->id);
    m_registry.applyExamGridRule();
    showRights();
}

// The search box shows the name the registry returns for the selected user, not the grid cell.
void PatientRegistryWindow::userGridClicked(int row)
{
    const UserRow* user = m_users ? m_users->row(row) : nullptr;
    if (!user)
        return;
    m_registry.selectUser(user->id);
    m_sEdit1->setText(m_registry.currentUserName());
}

// The registry decides first whether inclusion is allowed. Only then does the registration window
// open in inclusion mode, with the selected patient's id when there is one.
void PatientRegistryWindow::includePatient()
{
    const Result<UsersFailure> allowed = m_registry.includePatient();
    if (!allowed) {
        tell(allowed);
        return;
    }
    if (!m_patientRegistration)
        return;
    const std::optional<RowKey> selected = m_registry.selectedPatientRow();
    m_patientRegistration->open(PatientMode::Inclusao, m_registry.showsMandatorySwitches(),
                                m_session.profileLevel, false,
                                selected ? std::optional(domain::PatientId{selected->id}) : std::nullopt);
    activate();
}

// This opens the same registration window in Alteracao mode and passes whether the patient already
// has exams.
void PatientRegistryWindow::editPatient()
{
    const Result<UsersFailure> allowed = m_registry.editPatient();
    if (!allowed) {
        tell(allowed);
        return;
    }
    if (!m_patientRegistration)
        return;
    m_patientRegistration->open(PatientMode::Alteracao, false, m_session.profileLevel,
                                m_registry.patientHasExams());
    activate();
}

// searchText comes back from the registry even on failure, so the box shows what was searched. An
// empty search moves focus to the box so the user can type a name.
void PatientRegistryWindow::chooseUser(bool forDeletion)
{
    QString searchText;
    const ResultOf<UserChoice, UsersFailure> chosen = m_registry.chooseUser(forDeletion, searchText);
    m_sEdit1->setText(searchText);
    if (!chosen) {
        tell(chosen);
        if (chosen.reason() == UsersFailure::UserSearchEmpty)
            m_sEdit1->setFocus();
        return;
    }
    if (m_userRegistration)
        m_userRegistration->open(chosen.value());
    activate();
}

// Only the users tab reacts here. refreshGrids skips the users while their tab is not current, so
// they are read here when the tab is opened, after the registry is told it was activated.
void PatientRegistryWindow::tabChanged(int index)
{
    if (index != m_tabs->indexOf(m_usersTab))
        return;
    tell(m_registry.usersTabActivated());
    if (m_users) {
        const ResultOf<int, StorageFailure> row = m_users->reloadAround(m_registry.selectedUserRow());
        showRow(m_dbGrid3, row ? row.value() : -1);
    }
}

} // namespace quorvex
