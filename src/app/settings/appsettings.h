#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace quorvex {

// The values of the settings file, read once when the main window is built and written back once
// when it closes (the exam counter also whenever an exam file is written). The file's section and
// key names are those of the files clinics already have, and stay as they are.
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
    // Folder the reports are written to; empty for the default (see reportsFolder).
    QString reportsFolderSetting; // PastaLaudos
    // The engineering panel's password as a salted hash (see engineeringPasswordMatches); read
    // only from the administrator's files, like the section Login.
    QByteArray engineeringPassword; // Engenharia

    // Section Login, read only from the administrator's files (see SettingsFile): the built-in
    // logins' passwords as salted hashes (PasswordHash). The maintenance login "Master" has no
    // password until the administrator sets one (empty: it logs nobody in); the first-access
    // administrator of an empty user table has the one the login window's hint shows unless the
    // administrator sets another.
    QByteArray maintenancePassword; // Manutencao
    QByteArray firstAccessPassword; // PrimeiroAcesso

    // Section Form5 (the measured-values window's): its position.
    int tableWindowTop = 2;
    int tableWindowLeft = 2;

    // Section FrmCadastroPaciente: which optional patient fields are mandatory.
    std::array<bool, 4> mandatoryFields{true, true, true, true}; // CcampoObrg1..4
};

// Reading and writing the settings (INI format). There are three places for them: the program's
// file, beside the executable, which an administrator may prepare and which all users of the
// workstation share when they may write it; the user's own file, in the user's configuration
// folder, which holds what this user changed while the program's file could not be written; and
// the workstation's file (/etc/xdg/Quorvex/), which only the administrator writes.
//
// Reading takes the program's file, then the user's file over it; the exam counter is the larger
// of the two, so that it never goes back. The passwords (section Login and Engenharia) come only
// from the administrator's files: the workstation's file, then the program's file over it, each
// only when it is owned by root or by whoever runs the program and neither it nor its folder may
// be written by anyone else. A user's own file never gives a password.
//
// Writing goes to the program's file when it can be written (replaced atomically when its folder
// allows it, else rewritten in place), and the user's file is then removed, its values being in
// the program's file; otherwise the user's file receives the values that differ from the
// program's file, passwords never. The section Login is never written: only the administrator
// sets it. A missing or unreadable file gives the defaults.
class SettingsFile
{
public:
    // One file, without a user's file.
    explicit SettingsFile(QString path) : m_programFile(std::move(path)) {}
    SettingsFile(QString programFile, QString userFile, QString workstationFile = {})
        : m_programFile(std::move(programFile)), m_userFile(std::move(userFile)),
          m_workstationFile(std::move(workstationFile))
    {}

    // The settings of the program `baseName` installed in `programFolder`: "<baseName>.INI" in
    // that folder, the same name in the user's configuration folder (~/.config/Quorvex/) and in
    // the workstation's (/etc/xdg/Quorvex/; never a folder named by the user's environment).
    static SettingsFile installed(const QString& programFolder, const QString& baseName);
    // The running program's settings: its executable's name with ".INI".
    static SettingsFile forRunningProgram();
    // The file of the program `baseName` whose sections only an administrator sets (such as
    // Database) are read by the command-line companion: the program's file when it exists or can
    // be created, else the user's file.
    static QString pathFor(const QString& programFolder, const QString& baseName);

    const QString& programFile() const { return m_programFile; }
    const QString& userFile() const { return m_userFile; }
    const QString& workstationFile() const { return m_workstationFile; }
    // The files that are read and written, the program's first.
    QStringList locations() const;

    AppSettings load() const;
    // False when the settings could be written nowhere (the files are then left as they were).
    [[nodiscard]] bool save(const AppSettings& settings) const;
    // Writes only the exam counter, as after an exam file has been saved.
    [[nodiscard]] bool saveExamCounter(int examCounter) const;

private:
    template <typename Write>
    bool write(Write&& apply) const;
    // The password hashes of the administrator's files, or their defaults, into `a`.
    void readPasswords(AppSettings& a) const;

    QString m_programFile;
    QString m_userFile;
    QString m_workstationFile;
};

// True when the file may give passwords: it exists, it and its folder are owned by root or by the
// user who runs the program, and neither may be written by its group or by others.
bool administratorControls(const QString& path);

// The folder reports are written to: the setting when it names one, else a "Quorvex" folder in
// the user's documents. The default is resolved for whoever runs the program, so a file shared by
// the workstation's users never sends one user's reports to another's documents.
QString reportsFolder(const AppSettings& settings);

// The engineering panel's password is kept only as a salted hash in the settings; the default is
// the hash of the password the panel has always had.
QByteArray defaultEngineeringPassword();
// True when `typed` is the password of the stored value: a hash made by PasswordHash, or the
// salted, iterated SHA-256 ("salt:hash") of settings files written by earlier versions. Constant
// time; an empty or malformed stored value accepts nothing.
bool engineeringPasswordMatches(const QByteArray& stored, const QString& typed);
// True when the stored value should be replaced by a new hash once the password has matched.
bool engineeringPasswordNeedsRehash(const QByteArray& stored);
// The hash of the first-access administrator's password, the one the login window's hint shows.
// The maintenance login has no built-in password.
QByteArray defaultFirstAccessPassword();

} // namespace quorvex
