#include "app/registry/patientregistrywindow.h"

#include "app/core/patientregistry.h"
#include "platform/messagesink.h"
#include "storage/datatable.h"
#include "users/sessionstate.h"
#include "users/windows/gridmodel.h"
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

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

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

// Columns of the grids: the field and its title.
struct Column
{
    const char* field;
    const char* title;
};

const Column kPatientColumns[] = {
    {"Nome", "Nome"}, {"Sexo", "Sexo"}, {"Nascimento", "Nascimento"}, {"CPF", "CPF"}};
const Column kExamColumns[] = {
    {"Exame", "Nro Exame"},
    {"MedLaudo", "Nome do Médico"},
    {"CRMLaudo", "CRM:"},
    {"DataLaudo", "Laudado em:"},
    {"HoraLaudo", "HoraLaudo"},
    {"NomeColeta", "Registrado por :"},
    {"DataColeta", "Registrado em:"},
    {"HoraColeta", "HoraColeta"},
    {"UsuarioModificacao", "Modificado por:"},
    {"DataModificacao", "Modificado em:"},
    {"HoraModificacao", "HoraModificacao"},
};
const Column kUserColumns[] = {
    {"Nome", "Nome"}, {"Perfil", "Perfil"}, {"Nascimento", "Nascimento"}, {"CRM", "CRM"}};

template <std::size_t N>
GridModel* model(DataTable* table, const Column (&columns)[N], QObject* parent)
{
    if (!table)
        return nullptr;
    QStringList fields;
    QStringList titles;
    for (const Column& c : columns) {
        fields.append(QString::fromUtf8(c.field));
        titles.append(QString::fromUtf8(c.title));
    }
    return new GridModel(*table, fields, titles, parent);
}

// The key of the table's current row; -1 without one.
qint64 currentKey(DataTable* table)
{
    return table && table->isActive() && table->hasCurrent() ? table->currentKey() : -1;
}

// The line edit of a search box: the search runs at each key press, on the text before the key.
QLineEdit* searchBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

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
    m_usersTab = buildUsersTab();
    m_tabs->addTab(m_usersTab, QStringLiteral("Cadastro de Usuários"));

    // The logged-in user's name and CRM.
    m_txtMedico = new QLineEdit(this);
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

    connect(logout, &QPushButton::clicked, &m_registry, &PatientRegistry::logout);
    connect(sair, &QPushButton::clicked, &m_registry, &PatientRegistry::leave);
    connect(&m_registry, &PatientRegistry::closeRequested, this, &QDialog::accept);
    connect(m_tabs, &QTabWidget::currentChanged, this, &PatientRegistryWindow::tabChanged);
    showRights();
}

PatientRegistryWindow::~PatientRegistryWindow() = default;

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
    m_patients = model(m_registry.patients(), kPatientColumns, this);
    m_exams = model(m_registry.exams(), kExamColumns, this);
    m_dbGrid2->setModel(m_patients);
    m_dbGrid1->setModel(m_exams);
    m_dbGrid2->horizontalHeader()->resizeSection(0, 320);
    // Every exam column wide enough for its title; the physicians' names wider.
    m_dbGrid1->resizeColumnsToContents();
    m_dbGrid1->horizontalHeader()->resizeSection(1, 200);
    m_dbGrid1->horizontalHeader()->resizeSection(2, 120);
    m_dbGrid1->horizontalHeader()->resizeSection(5, 160);
    m_txtNome = searchBox(tab, "txtNome");
    m_txtNome->installEventFilter(this);

    QPushButton* alteraPaciente = button(tab, "cmdAlteraPaciente", QStringLiteral("Editar Paciente"));
    QPushButton* excluiPaciente = button(tab, "cmdExcluiPaciente", QStringLiteral("Excluir Paciente"));
    QPushButton* incluiPaciente = button(tab, "cmdIncluiPaciente", QStringLiteral("Incluir Paciente"));
    QPushButton* visualizaExame = button(tab, "cmdVisualizaExame", QStringLiteral("Visualizar  Exame"));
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

    if (m_patients) {
        connect(m_dbGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { patientGridClicked(current.row()); });
        connect(m_dbGrid2->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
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
        connect(m_dbGrid1, &QTableView::doubleClicked, this, [this] { tell(m_registry.openExam(false)); });
    }

    connect(incluiPaciente, &QPushButton::clicked, this, &PatientRegistryWindow::includePatient);
    connect(alteraPaciente, &QPushButton::clicked, this, &PatientRegistryWindow::editPatient);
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
    m_users = model(m_registry.users(), kUserColumns, this);
    m_dbGrid3->setModel(m_users);
    m_dbGrid3->horizontalHeader()->resizeSection(0, 320);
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
        m_userRegistration->open(UserMode::Inclusao);
        activate();
    });
    connect(alteracao, &QPushButton::clicked, this, [this] { chooseUser(false); });
    connect(excluir, &QPushButton::clicked, this, [this] { chooseUser(true); });
    return tab;
}

template <typename Failed>
void PatientRegistryWindow::tell(const Failed& failed)
{
    if (failed.ok())
        return;
    if (const QString text = usersMessage(failed); !text.isEmpty())
        m_messages.show(text);
}

void PatientRegistryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_cover)
        setGeometry(m_cover->geometry());
    activate();
}

void PatientRegistryWindow::activate()
{
    m_registry.activate();
    m_txtNome->clear();
    showRights();
    refreshGrids();
}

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

void PatientRegistryWindow::showCurrent(QTableView* view, GridModel* model)
{
    if (!model)
        return;
    const QSignalBlocker blocker(view->selectionModel());
    const int row = model->currentRow();
    if (row < 0) {
        view->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model->index(row, 0);
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtTop);
    // The selection was set without its signal: the view draws it now.
    view->viewport()->update();
}

void PatientRegistryWindow::refreshGrids()
{
    if (m_patients) {
        m_patients->reload();
        showCurrent(m_dbGrid2, m_patients);
    }
    refreshExamGrid();
    if (m_users) {
        m_users->reload();
        showCurrent(m_dbGrid3, m_users);
    }
}

void PatientRegistryWindow::refreshExamGrid()
{
    if (!m_exams)
        return;
    m_exams->reload();
    showCurrent(m_dbGrid1, m_exams);
}

bool PatientRegistryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The search runs as the key is pressed, on the text that stands in the box before it.
    if (event->type() == QEvent::KeyPress) {
        if (watched == m_txtNome && m_patients) {
            const qint64 before = currentKey(m_registry.patients());
            // A key that leaves the same patient current changes nothing on the screen.
            if (m_registry.searchPatient(m_txtNome->text()) && currentKey(m_registry.patients()) != before) {
                m_patients->followCurrent();
                showCurrent(m_dbGrid2, m_patients);
                refreshExamGrid();
            }
        } else if (watched == m_sEdit1 && m_users && m_registry.searchUser(m_sEdit1->text())) {
            m_users->followCurrent();
            showCurrent(m_dbGrid3, m_users);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PatientRegistryWindow::patientGridClicked(int row)
{
    if (!m_patients || !m_patients->select(row))
        return;
    m_txtNome->setText(m_registry.currentPatientName());
    refreshExamGrid();
    m_registry.applyExamGridRule();
    showRights();
}

void PatientRegistryWindow::examGridClicked(int row)
{
    if (!m_exams || !m_exams->select(row))
        return;
    m_registry.applyExamGridRule();
    showRights();
}

void PatientRegistryWindow::userGridClicked(int row)
{
    if (!m_users || !m_users->select(row))
        return;
    m_sEdit1->setText(m_registry.currentUserName());
}

void PatientRegistryWindow::includePatient()
{
    const Result<UsersFailure> allowed = m_registry.includePatient();
    if (!allowed) {
        tell(allowed);
        return;
    }
    if (!m_patientRegistration)
        return;
    m_patientRegistration->open(PatientMode::Inclusao, m_registry.showsMandatorySwitches(),
                                m_session.profileLevel, false);
    activate();
}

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

void PatientRegistryWindow::tabChanged(int index)
{
    if (index != m_tabs->indexOf(m_usersTab))
        return;
    tell(m_registry.usersTabActivated());
    if (m_users) {
        m_users->reload();
        showCurrent(m_dbGrid3, m_users);
    }
}

} // namespace quorvex
