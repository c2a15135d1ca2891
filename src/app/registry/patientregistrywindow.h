#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace quorvex {

class ClinicStore;
class ExamListModel;
class MessageSink;
class PatientListModel;
class UserListModel;
class UserRecords;
class PatientRegistrationWindow;
class PatientRegistry;
class UserRegistrationWindow;
struct SessionState;

// The patient registry `TFrmPaciente`: the patients with their exams and, for the levels that
// manage users, the users. Every button calls the PatientRegistry of the program; the window opens
// the registration windows the operations ask for and closes when the registry hands the exam on.
class PatientRegistryWindow : public QDialog
{
    Q_OBJECT

public:
    PatientRegistryWindow(PatientRegistry& registry, SessionState& session, MessageSink& messages,
                          QWidget* cover = nullptr, QWidget* parent = nullptr);
    ~PatientRegistryWindow() override;

    // The registration windows the registry's operations open (created after the registry).
    void setRegistrationWindows(PatientRegistrationWindow& patients, UserRegistrationWindow& users);

    // The rights the registry holds, shown: the users tab and the two exam buttons.
    void showRights();
    // The logged-in user's name and CRM, kept in the hidden fields `txtMedico` and `txtCRM`.
    void setUser(const QString& name, const QString& crm);

    // The grids read again around the current rows.
    void refreshGrids();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPatientsTab();
    QWidget* buildUsersTab();
    // The registry becomes active, also when a window it opened closes.
    void activate();
    void patientGridClicked(int row);
    void examGridClicked(int row);
    void userGridClicked(int row);
    // The exams of the selected patient, around the selected exam.
    void refreshExamGrid();
    // Selects the row (none: nothing) without announcing it, at the top of the view.
    void showRow(QTableView* view, int row);
    // Shows a refusal's text, if it has one.
    template <typename Failed>
    void tell(const Failed& failed);

    void includePatient();
    void editPatient();
    void chooseUser(bool forDeletion);
    void tabChanged(int index);

    PatientRegistry& m_registry;
    SessionState& m_session;
    PatientRegistrationWindow* m_patientRegistration = nullptr;
    UserRegistrationWindow* m_userRegistration = nullptr;
    MessageSink& m_messages;
    QWidget* m_cover;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_usersTab = nullptr;
    QTableView* m_dbGrid1 = nullptr;
    QTableView* m_dbGrid2 = nullptr;
    QTableView* m_dbGrid3 = nullptr;
    // The stores the grids read; none without a database.
    std::unique_ptr<ClinicStore> m_clinic;
    std::unique_ptr<UserRecords> m_userRecords;
    ExamListModel* m_exams = nullptr;
    PatientListModel* m_patients = nullptr;
    UserListModel* m_users = nullptr;
    QLineEdit* m_txtNome = nullptr;
    QLineEdit* m_sEdit1 = nullptr;
    QLineEdit* m_txtMedico = nullptr;
    QLineEdit* m_txtCRM = nullptr;
    QPushButton* m_cmdAlteraExame = nullptr;
    QPushButton* m_cmdExcluiExame = nullptr;
};

} // namespace quorvex
