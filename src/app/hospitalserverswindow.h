#pragma once

#include "app/settings/hospitalservers.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvex {

class DicomNetworkRunner;
class HospitalConnectionTest;
struct ConnectionTestOutcome;

// "PACS e lista de trabalho": the hospital's servers as the settings file names them, with
// "Testar conexão" for each (the values as typed, before they are saved), "Salvar" and
// "Cancelar". Opened by Master and Admin logins only (mayEditHospitalServers). Every rule is in
// the settings core; the window shows its values and says what it answers in the status line.
class HospitalServersWindow : public QDialog
{
    Q_OBJECT

public:
    // Without a runner the window edits the settings and cannot test them.
    HospitalServersWindow(HospitalServersFile file, DicomNetworkRunner* runner, QWidget* parent = nullptr);

    // The values as typed.
    HospitalServers typed() const;

private:
    void fill(const HospitalServers& servers);
    void test(HospitalServer server);
    void testFinished(const ConnectionTestOutcome& outcome);
    void save();
    void say(const QString& text, bool failure);
    void pointAt(const InvalidField& invalid);

    HospitalServersFile m_file;
    HospitalConnectionTest* m_test = nullptr;
    // The controls of the values, in the order of HospitalField.
    std::array<QLineEdit*, 8> m_fields{};
    QPushButton* m_testPacs = nullptr;
    QPushButton* m_testWorklist = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace quorvex
