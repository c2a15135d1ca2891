#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quorvex {

class Clock;
class PatientForm;
class Timer;

// The patient data and report window `TForm2` ("Dados do Paciente"): the patient's clinical data
// on one page, the report with its phrases on the other, and three buttons below. It shows the
// window texts of its PatientForm, writes what the user types into them, and applies the control
// states the form decides; the buttons are announced, and the exam binding carries them out.
class PatientWindow : public QDialog
{
    Q_OBJECT

public:
    // How long the status banner stays.
    static constexpr int kStatusMs = 3000;
    static constexpr int kWidth = 695;
    static constexpr int kHeight = 542;

    // `mainWindow`: the window whose place and size this one takes when it becomes active.
    PatientWindow(PatientForm& form, Clock& clock, QWidget* mainWindow = nullptr);
    ~PatientWindow() override;

    // The pages "Dados do Paciente" and "Laudos".
    void showDataPage();
    void showReportPage();
    // The status banner `lblStatus` for three seconds ("Data incorreta").
    void showStatus(const QString& text);

Q_SIGNALS:
    // "Salva Dados" (`sBitBtn1`), "ECG" (`cmdOK`), "Voltar para o Banco de dados" (`sBitBtn5`).
    void saveClicked();
    void ecgClicked();
    void backClicked();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDataPage();
    QWidget* buildReportPage();
    void wireTexts();
    // The window texts into the controls, the ticks into the phrase list.
    void showTexts();
    void showTicks();
    void applyControls();
    // The window becomes active.
    void activate();

    PatientForm& m_form;
    QWidget* m_main;
    bool m_showing = false;

    QTabWidget* m_pages = nullptr;
    QLineEdit* m_age = nullptr; // `Edit03`
    QListWidget* m_phrases = nullptr;
    QPlainTextEdit* m_report = nullptr;
    QCheckBox* m_newExam = nullptr; // `ckbNovoExame`
    QLabel* m_status = nullptr;     // `lblStatus`
    QPushButton* m_save = nullptr;  // `sBitBtn1`
    QPushButton* m_clear = nullptr; // `sBitBtn3`
    std::unique_ptr<Timer> m_tmpStatus;
};

} // namespace quorvex
