#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace quorvex {

// The values of the settings file, read once when the main window is built and written back once
// when it closes (the exam counter also whenever an exam file is written).
struct AppSettings
{
    // Section Form.
    int windowTop = 2;
    int windowLeft = 2;
    int examCounter = 1;            // Exames
    int printGridColour = 14417883; // Imp_mili; red in the low byte (pale green)
    int gridColour = 14417883;      // Grade
    int traceColour = 4194304;      // Curva (dark blue)
    int measurementLead = 1;        // DER: item index of the lead list, D2
    int devicePort = 1;             // Serial: the port on which the device last answered
    bool lastReportPortrait = true; // PRINTER
    bool portrait = true;           // Retrato
    bool startMaximised = false;    // InitMax
    // Extra serial device paths (";"-separated), listed after the system's ports.
    QString extraPorts; // ExtraPorts
    // Salted hash of the engineering panel's password: "salt:hash", both hexadecimal.
    QByteArray engineeringPassword; // Engenharia

    // Section Form5: position of the measured-values window.
    int tableWindowTop = 2;
    int tableWindowLeft = 2;

    // Section FrmCadastroPaciente: which optional patient fields are mandatory.
    std::array<bool, 4> mandatoryFields{true, true, true, true}; // CcampoObrg1..4
};

// Reading and writing the settings file (INI format). A missing or unreadable file gives the
// defaults; writing replaces the file atomically, so a crash or a full disk never leaves a
// half-written one.
class SettingsFile
{
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    // The settings file of the program `baseName` installed in `programFolder`: "<baseName>.INI"
    // beside the program when that folder is writable, else in the user's configuration folder
    // (~/.config/Quorvex/). The command-line companion finds the program's file the same way.
    static QString pathFor(const QString& programFolder, const QString& baseName);
    // The running program's own file: its executable's name with ".INI".
    static QString defaultPath();

    const QString& path() const { return m_path; }
    AppSettings load() const;
    // False when the file could not be written (the previous file is then left as it was).
    bool save(const AppSettings& settings) const;
    // Writes only the exam counter, as after an exam file has been saved.
    bool saveExamCounter(int examCounter) const;

private:
    QString m_path;
};

// The engineering panel's password is kept as a salted hash in the settings; the default is the
// hash of the password the panel has always had.
QByteArray hashEngineeringPassword(const QString& password, const QByteArray& salt);
QByteArray defaultEngineeringPassword();
// Compares in constant time; an empty or malformed stored value accepts nothing.
bool engineeringPasswordMatches(const QByteArray& stored, const QString& typed);

} // namespace quorvex
