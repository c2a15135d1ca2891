/*
 * Tests SettingsFile and the password helpers against real INI files in temporary folders. It
 * checks the defaults, the key names on disk, how garbled values are read, and how the engineering
 * password is hashed and checked, including the older salt:hash form. The parameterised and
 * permission tests set up a program file, a user file and a workstation file with chosen modes.
 * They check which of these may supply passwords, which file a save writes to, how a user's
 * changes are kept apart and later folded back, and that the exam counter never decreases.
 * OrdinaryUser drops root privileges so that file modes apply during these tests.
 */
#include "app/settings/appsettings.h"
#include "users/passwordhash.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

// The panel's password of every installation, put together here so that no file holds it whole.
QString enginePassword()
{
    return QStringLiteral("kwp") + QString::number(7140);
}

// The maintenance login's password that earlier versions built in, put together the same way,
// and the hash of it that they wrote into the program's file.
QString formerMaintenancePassword()
{
    return QStringLiteral("m#q") + QString::number(9146);
}
// Loading this value from the program's file must give an empty maintenance password; the test
// below also checks it no longer verifies.
const QByteArray kFormerMaintenanceHash =
    "$argon2id$v=19$m=65536,t=2,p=1$QduECQTYJctTZSkAU1IxVQ$rFaZCinQggEa/FSMx8i9jXwvNG7V7acB9PPn16EMuyE";

// Checked with PasswordHash::verify against defaultFirstAccessPassword(), which holds only its
// hash.
QString firstAccessPassword()
{
    return QStringLiteral("0") + QString::number(493);
}

// A value of the form earlier versions wrote ("salt:hash", iterated SHA-256) for "outra".
const QByteArray kLegacyOutra =
    "0011223344556677:7f2415fb114987ab30feb7f0df47a1adfedab68db9448f5ce62feb420fa213cf";

class SettingsFileTest : public ::testing::Test
{
protected:
    // Each test gets a fresh QTemporaryDir, so this file does not exist until a test writes it.
    QString path() const { return dir.filePath(QStringLiteral("quorvex.INI")); }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, FirstStartWithoutAFileGivesTheDefaults)
{
    // A missing file is no error: load returns the default for every field.
    const AppSettings a = SettingsFile(path()).load();
    EXPECT_EQ(a.windowTop, 2);
    EXPECT_EQ(a.windowLeft, 2);
    EXPECT_EQ(a.examCounter, 1);
    EXPECT_EQ(a.gridColour, 14417883); // pale green, red in the low byte
    EXPECT_EQ(a.printGridColour, 14417883);
    EXPECT_EQ(a.traceColour, 4194304); // dark blue
    EXPECT_EQ(a.measurementLead, 1);
    EXPECT_EQ(a.devicePort, 1);
    EXPECT_TRUE(a.portrait);
    EXPECT_TRUE(a.lastReportPortrait);
    EXPECT_FALSE(a.startMaximised);
    EXPECT_EQ(a.tableWindowTop, 2);
    // Every mandatory-field flag starts out true.
    for (bool mandatory : a.mandatoryFields)
        EXPECT_TRUE(mandatory);
    // The default is a fixed stored hash shared by every installation, and it must verify against
    // the panel password.
    EXPECT_EQ(a.engineeringPassword, defaultEngineeringPassword());
    EXPECT_TRUE(engineeringPasswordMatches(a.engineeringPassword, enginePassword()));
    // The first-access administrator keeps the password its hint shows, held only as a hash; the
    // maintenance login has none until the administrator sets one.
    EXPECT_EQ(a.firstAccessPassword, defaultFirstAccessPassword());
    EXPECT_TRUE(PasswordHash::verify(a.firstAccessPassword, firstAccessPassword()));
    // An empty maintenance hash means that login has no password at all.
    EXPECT_TRUE(a.maintenancePassword.isEmpty());
    EXPECT_EQ(reportsFolder(a),
              QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("Quorvex"));
}

TEST_F(SettingsFileTest, EveryKeyRoundTrips)
{
    AppSettings a;
    a.windowTop = 40;
    a.windowLeft = 50;
    a.examCounter = 1234;
    a.printGridColour = 0x112233;
    a.gridColour = 0x445566;
    a.traceColour = 0x778899;
    a.measurementLead = 5;
    a.devicePort = 7;
    a.lastReportPortrait = false;
    a.portrait = false;
    a.startMaximised = true;
    // Several extra ports are held in one string, separated by ';'.
    a.extraPorts = QStringLiteral("/tmp/sim0;/tmp/sim1");
    // The folder is written with its trailing slash (see PastaLaudos below), but reportsFolder
    // returns it without one.
    a.reportsFolderSetting = QStringLiteral("/srv/laudos/");
    // Only a hash is saved, so the plaintext "outra" must not appear in the written file.
    a.engineeringPassword = PasswordHash::hash(QStringLiteral("outra"));
    a.tableWindowTop = 300;
    a.tableWindowLeft = 310;
    a.mandatoryFields = {false, true, false, true};
    ASSERT_TRUE(SettingsFile(path()).save(a));

    const AppSettings b = SettingsFile(path()).load();
    EXPECT_EQ(b.windowTop, 40);
    EXPECT_EQ(b.windowLeft, 50);
    EXPECT_EQ(b.examCounter, 1234);
    EXPECT_EQ(b.printGridColour, 0x112233);
    EXPECT_EQ(b.gridColour, 0x445566);
    EXPECT_EQ(b.traceColour, 0x778899);
    EXPECT_EQ(b.measurementLead, 5);
    EXPECT_EQ(b.devicePort, 7);
    EXPECT_FALSE(b.lastReportPortrait);
    EXPECT_FALSE(b.portrait);
    EXPECT_TRUE(b.startMaximised);
    EXPECT_EQ(b.extraPorts, a.extraPorts);
    EXPECT_EQ(reportsFolder(b), QStringLiteral("/srv/laudos"));
    EXPECT_EQ(b.tableWindowTop, 300);
    EXPECT_EQ(b.tableWindowLeft, 310);
    EXPECT_EQ(b.mandatoryFields, a.mandatoryFields);
    EXPECT_TRUE(engineeringPasswordMatches(b.engineeringPassword, QStringLiteral("outra")));
    EXPECT_FALSE(engineeringPasswordMatches(b.engineeringPassword, enginePassword()));

    // The keys and sections are the ones other installations read; integers in decimal.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Integers are written in decimal: gridColour 0x445566 is 0x44·65536 + 0x55·256 + 0x66 =
    // 4478310. False flags become 0, the first mandatory field is CcampoObrg1, and the table
    // window's Top goes under [Form5].
    for (const char* line :
         {"[Form]", "Exames=1234", "Grade=4478310", "DER=5", "InitMax=1", "Retrato=0",
          "PastaLaudos=/srv/laudos/", "[Form5]", "Top=300", "[FrmCadastroPaciente]", "CcampoObrg1=0"})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_FALSE(text.contains("outra"));
    // The hash is quoted because it contains commas, which the INI reader would otherwise split
    // into a list.
    EXPECT_TRUE(text.contains("Engenharia=\"$argon2id$")) << text.constData();
    // The logins' passwords are the administrator's to write.
    EXPECT_FALSE(text.contains("[Login]")) << text.constData();
}

TEST_F(SettingsFileTest, ExamCounterIsWrittenOnItsOwn)
{
    AppSettings a;
    a.gridColour = 99;
    ASSERT_TRUE(SettingsFile(path()).save(a));
    // saveExamCounter changes only the counter, so the grid colour of 99 from the full save
    // survives.
    ASSERT_TRUE(SettingsFile(path()).saveExamCounter(77));
    const AppSettings b = SettingsFile(path()).load();
    EXPECT_EQ(b.examCounter, 77);
    EXPECT_EQ(b.gridColour, 99);
}

TEST_F(SettingsFileTest, GarbledValuesFallBackToDefaults)
{
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each bad line falls back on its own: "abc" is no number (Top 2), an empty value (Exames 1),
    // 40 is not accepted for DER (1), and "maybe" is no boolean (false). The control-byte line
    // does not stop the rest from loading.
    f.write("[Form]\nTop=abc\nExames=\nDER=40\nInitMax=maybe\n\x01\x02garbage\n");
    f.close();
    const AppSettings a = SettingsFile(path()).load();
    EXPECT_EQ(a.windowTop, 2);
    EXPECT_EQ(a.examCounter, 1);
    EXPECT_EQ(a.measurementLead, 1);
    EXPECT_FALSE(a.startMaximised);
}

TEST_F(SettingsFileTest, AnUnwritablePlaceIsReported)
{
    // A plain file takes the name the settings folder would need, so the path below cannot be
    // created and save must return false.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(SettingsFile(dir.filePath(QStringLiteral("notafolder/quorvex.INI"))).save(AppSettings()));
}

TEST(EngineeringPassword, OnlyTheExactTextOpensThePanel)
{
    const QByteArray stored = defaultEngineeringPassword();
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_FALSE(stored.contains(enginePassword().toLatin1()));
    EXPECT_TRUE(engineeringPasswordMatches(stored, enginePassword()));
    const QString right = enginePassword();
    // Near misses must all fail: empty, one character short, one extra, upper case and a leading
    // space.
    for (const QString& wrong :
         {QString(), right.chopped(1), right + QLatin1Char('0'), right.toUpper(), QLatin1Char(' ') + right})
        EXPECT_FALSE(engineeringPasswordMatches(stored, wrong)) << wrong.toStdString();
    // Values that are neither a hash nor a valid salt:hash pair, including one with a colon, never
    // match.
    EXPECT_FALSE(engineeringPasswordMatches(QByteArray(), right));
    EXPECT_FALSE(engineeringPasswordMatches("nocolon", right));
    EXPECT_FALSE(engineeringPasswordMatches("abcd:1234", right));
    EXPECT_FALSE(engineeringPasswordNeedsRehash(stored));
}

TEST(EngineeringPassword, ValuesWrittenByEarlierVersionsStillOpenThePanelAndAskForANewHash)
{
    // The older iterated SHA-256 salt:hash form still verifies, but it is flagged so it can be
    // replaced by a new hash.
    EXPECT_TRUE(engineeringPasswordMatches(kLegacyOutra, QStringLiteral("outra")));
    EXPECT_FALSE(engineeringPasswordMatches(kLegacyOutra, QStringLiteral("outro")));
    EXPECT_TRUE(engineeringPasswordNeedsRehash(kLegacyOutra));
}

TEST_F(SettingsFileTest, AHashPastedWithoutQuotesReadsWhole)
{
    // The hash has commas, which the INI reader takes for a list unless the value is quoted.
    const QByteArray stored = PasswordHash::hash(QStringLiteral("outra"));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Form]\nEngenharia=" + stored + "\n");
    f.close();
    // Even unquoted, the whole comma-containing hash is read back.
    EXPECT_EQ(SettingsFile(path()).load().engineeringPassword, stored);
}

// Where a password setting is written, and who may change that file.
struct PasswordPlace
{
    const char* name;
    // The three files a SettingsFile reads: the workstation's, the one beside the program, and the
    // user's own.
    enum File
    {
        Workstation,
        Program,
        User
    } file;
    mode_t fileMode;
    mode_t folderMode;
    // The password is taken.
    bool taken;
};

// The three files of an installation, in folders of their own.
class PasswordFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* folder : {"etc", "program", "home"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    }
    // Puts back owner access on the folders whose modes the tests changed. This body runs before
    // the dir member is destroyed, so the temporary tree can still be removed.
    ~PasswordFiles() override
    {
        for (const char* folder : {"etc", "program", "home"})
            chmod(dir.filePath(QLatin1String(folder)).toLocal8Bit().constData(), 0700);
    }
    SettingsFile files() const
    {
        // The argument order is program file, user file, workstation file.
        return SettingsFile(dir.filePath(QStringLiteral("program/quorvex.INI")),
                            dir.filePath(QStringLiteral("home/quorvex.INI")),
                            dir.filePath(QStringLiteral("etc/quorvex.INI")));
    }
    QString fileAt(PasswordPlace::File file) const
    {
        const SettingsFile f = files();
        return file == PasswordPlace::Workstation ? f.workstationFile()
               : file == PasswordPlace::Program   ? f.programFile()
                                                  : f.userFile();
    }
    // Writes the whole file, then sets the file's and its folder's modes; by default only the
    // owner can read or write either.
    void write(PasswordPlace::File file, const QByteArray& text, mode_t mode = 0600, mode_t folder = 0700)
    {
        const QString path = fileAt(file);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        ASSERT_EQ(chmod(path.toLocal8Bit().constData(), mode), 0);
        // The folder's mode matters too: write access to the folder lets its files be replaced.
        ASSERT_EQ(chmod(QFileInfo(path).path().toLocal8Bit().constData(), folder), 0);
    }
    QTemporaryDir dir;
};

class PasswordSettings : public PasswordFiles, public ::testing::WithParamInterface<PasswordPlace>
{};

TEST_P(PasswordSettings, OnlyAFileTheAdministratorControlsGivesTheLoginsAndThePanelTheirPasswords)
{
    const PasswordPlace& place = GetParam();
    const QByteArray own = PasswordHash::hash(QStringLiteral("minha"));
    // One hash is used for all three password keys, next to Curva=65280 (0x00FF00, the trace
    // colour) as an ordinary preference.
    write(place.file,
          "[Form]\nCurva=65280\nEngenharia=\"" + own + "\"\n[Login]\nManutencao=\"" + own +
              "\"\nPrimeiroAcesso=\"" + own + "\"\n",
          place.fileMode, place.folderMode);

    const AppSettings a = files().load();
    EXPECT_EQ(PasswordHash::verify(a.maintenancePassword, QStringLiteral("minha")), place.taken);
    EXPECT_EQ(PasswordHash::verify(a.firstAccessPassword, QStringLiteral("minha")), place.taken);
    EXPECT_EQ(engineeringPasswordMatches(a.engineeringPassword, QStringLiteral("minha")), place.taken);
    if (!place.taken) {
        // No maintenance login at all, and the first-access and panel passwords of every
        // installation.
        EXPECT_TRUE(a.maintenancePassword.isEmpty());
        EXPECT_EQ(a.firstAccessPassword, defaultFirstAccessPassword());
        EXPECT_EQ(a.engineeringPassword, defaultEngineeringPassword());
    }
    // Preferences come from the program's and the user's file whoever may write them.
    if (place.file != PasswordPlace::Workstation) {
        // Only the program's and the user's files are checked for preferences; the workstation
        // case asserts none.
        EXPECT_EQ(a.traceColour, 65280);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, PasswordSettings,
    testing::Values(PasswordPlace{"Workstation", PasswordPlace::Workstation, 0644, 0755, true},
                    PasswordPlace{"BesideTheProgram", PasswordPlace::Program, 0644, 0755, true},
                    PasswordPlace{"UsersOwnFile", PasswordPlace::User, 0600, 0700, false},
                    PasswordPlace{"ProgramFileAnyoneMayWrite", PasswordPlace::Program, 0666, 0755, false},
                    PasswordPlace{"ProgramFileItsGroupMayWrite", PasswordPlace::Program, 0664, 0755, false},
                    PasswordPlace{"ProgramFolderAnyoneMayWrite", PasswordPlace::Program, 0644, 0777, false},
                    PasswordPlace{"WorkstationFileAnyoneMayWrite", PasswordPlace::Workstation, 0666, 0755,
                                  false}),
    [](const testing::TestParamInfo<PasswordPlace>& info) { return std::string(info.param.name); });

TEST_F(PasswordFiles, TheProgramsFileOverridesTheWorkstationsAndTheFormerBuiltInPasswordIsNone)
{
    const QByteArray workstation = PasswordHash::hash(QStringLiteral("estacao"));
    const QByteArray program = PasswordHash::hash(QStringLiteral("programa"));
    // With only the workstation file present, its maintenance password is used; the program file
    // written next takes precedence over it.
    write(PasswordPlace::Workstation, "[Login]\nManutencao=\"" + workstation + "\"\n", 0644, 0755);
    EXPECT_TRUE(PasswordHash::verify(files().load().maintenancePassword, QStringLiteral("estacao")));
    write(PasswordPlace::Program, "[Login]\nManutencao=\"" + program + "\"\n");
    EXPECT_TRUE(PasswordHash::verify(files().load().maintenancePassword, QStringLiteral("programa")));

    // Earlier versions wrote the built-in maintenance hash into the program's file: a password
    // anyone who has seen one installation knows. It is no password, and it goes at the next save.
    write(PasswordPlace::Program,
          "[Login]\nManutencao=\"" + kFormerMaintenanceHash + "\"\n[Form]\nGrade=9\n");
    // With the workstation file gone, the program file is the only source, so the empty result
    // comes from discarding the old built-in hash.
    std::remove(fileAt(PasswordPlace::Workstation).toLocal8Bit().constData());
    AppSettings a = files().load();
    EXPECT_TRUE(a.maintenancePassword.isEmpty());
    EXPECT_FALSE(PasswordHash::verify(a.maintenancePassword, formerMaintenancePassword()));
    // Saving leaves no Login/Manutencao key behind, while the program file's other keys, such as
    // Grade=9, stay.
    ASSERT_TRUE(files().save(a));
    const QSettings written(files().programFile(), QSettings::IniFormat);
    EXPECT_FALSE(written.contains(QStringLiteral("Login/Manutencao")));
    EXPECT_EQ(written.value(QStringLiteral("Form/Grade")).toInt(), 9);
}

TEST_F(PasswordFiles, SavingKeepsTheAdministratorsPasswordsAndWritesNoneOfItsOwn)
{
    const QByteArray program = PasswordHash::hash(QStringLiteral("programa"));
    write(PasswordPlace::Program,
          "[Login]\nManutencao=\"" + program + "\"\nPrimeiroAcesso=\"" + program + "\"\n");
    AppSettings a = files().load();
    a.gridColour = 77;
    // A save changes preferences but keeps the administrator's password keys already in the
    // program file, as the reload shows.
    ASSERT_TRUE(files().save(a));
    const AppSettings b = files().load();
    EXPECT_EQ(b.gridColour, 77);
    EXPECT_TRUE(PasswordHash::verify(b.maintenancePassword, QStringLiteral("programa")));
    EXPECT_TRUE(PasswordHash::verify(b.firstAccessPassword, QStringLiteral("programa")));

    // Nothing the workstation's file gives is copied into the program's file.
    std::remove(files().programFile().toLocal8Bit().constData());
    write(PasswordPlace::Workstation, "[Login]\nManutencao=\"" + program + "\"\n", 0644, 0755);
    // A password loaded from the workstation file is not copied when saving, so the new program
    // file holds no hash at all.
    ASSERT_TRUE(files().save(files().load()));
    QFile f(files().programFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_FALSE(text.contains("argon2id")) << text.constData();
}

// Runs a test as an ordinary user when it was started by root, for whom permissions do not count;
// the saved user id lets it become root again at the end.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        // Called with zero first, getgroups returns the number of supplementary groups; max(0, …)
        // turns an error into an empty list.
        m_groups.resize(std::size_t(std::max(0, getgroups(0, nullptr))));
        // The supplementary groups are saved and then dropped. The group ids change before the
        // user ids, because after setresuid the effective user is no longer root. Saved ids of 0
        // let the destructor switch back. If any step fails, m_switched stays false.
        if (getgroups(int(m_groups.size()), m_groups.data()) < 0 || setgroups(0, nullptr) != 0 ||
            setresgid(kNobody, kNobody, 0) != 0 || setresuid(kNobody, kNobody, 0) != 0)
            return;
        m_switched = true;
    }
    ~OrdinaryUser()
    {
        if (!m_switched)
            return;
        // The user ids come back first, since only an effective root may then restore the group
        // ids and the saved group list.
        const bool back = setresuid(0, 0, 0) == 0 && setresgid(0, 0, 0) == 0 &&
                          setgroups(m_groups.size(), m_groups.data()) == 0;
        // Aborts rather than let later tests run with a changed identity.
        if (!back)
            std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // Permissions of files apply to this process.
    bool applies() const { return geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    std::vector<gid_t> m_groups;
    bool m_switched = false;
};

// A program installed in a folder with its settings file, and a user's configuration folder.
class InstalledSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Still root (either never switched or the switch failed), so file modes would not block
        // anything.
        if (!user.applies())
            GTEST_SKIP() << "permissions cannot be tested here";
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("program")));
    }
    // Folders made read-only are opened again, so that the temporary folder can be removed.
    ~InstalledSettings() override
    {
        // chmod on a folder a test never created just fails, which is ignored.
        for (const QString& folder : {programFolder(), dir.filePath(QStringLiteral("ana"))})
            chmod(folder.toLocal8Bit().constData(), 0755);
    }

    QString programFolder() const { return dir.filePath(QStringLiteral("program")); }
    SettingsFile files(const char* user = "ana") const
    {
        // Only the program and user files are given; the user's file lives under
        // <dir>/<user>/.config/Quorvex, so each user name gets its own.
        return SettingsFile(
            QDir(programFolder()).filePath(QStringLiteral("quorvex.INI")),
            dir.filePath(QStringLiteral("%1/.config/Quorvex/quorvex.INI").arg(QLatin1String(user))));
    }
    // The administrator's file: a counter, a colour and a section the program does not write.
    void placeProgramFile(mode_t mode)
    {
        QFile f(files().programFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Holds a counter of 500, a grid colour of 255, extra ports, and a [Database] section that
        // the save must leave alone.
        f.write("[Form]\nExames=500\nGrade=255\nExtraPorts=/tmp/sim\n[Database]\nName=/srv/quorvex.db\n");
        f.close();
        ASSERT_EQ(chmod(files().programFile().toLocal8Bit().constData(), mode), 0);
    }
    // Mode 0555 prevents creating or replacing files in the program folder.
    void lockProgramFolder() const { ASSERT_EQ(chmod(programFolder().toLocal8Bit().constData(), 0555), 0); }
    QByteArray contents(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    OrdinaryUser user;
    QTemporaryDir dir;
};

TEST_F(InstalledSettings, AnAdministratorsFileBesideAReadOnlyProgramIsReadAndTheUsersChangesKeptApart)
{
    placeProgramFile(0444);
    lockProgramFolder();
    // A snapshot taken to prove later that the read-only program file is left byte for byte
    // unchanged.
    const QByteArray shared = contents(files().programFile());

    AppSettings a = files().load();
    EXPECT_EQ(a.examCounter, 500);
    EXPECT_EQ(a.gridColour, 255);
    EXPECT_EQ(a.extraPorts, QStringLiteral("/tmp/sim"));
    a.examCounter = 501;
    a.traceColour = 0x00FF00;
    ASSERT_TRUE(files().save(a));

    EXPECT_EQ(contents(files().programFile()), shared);
    // The user's file holds what this user changed, not a copy of the administrator's values.
    const QByteArray own = contents(files().userFile());
    // Only the two changed values land in the user's file; 0x00FF00 is written as Curva=65280.
    EXPECT_TRUE(own.contains("Exames=501")) << own.constData();
    EXPECT_TRUE(own.contains("Curva=65280")) << own.constData();
    for (const char* shown : {"Grade", "ExtraPorts", "Engenharia", "Top"})
        EXPECT_FALSE(own.contains(shown)) << shown << "\n" << own.constData();

    // On load, the user's values sit over the program file's: counter 501 and the new trace
    // colour, with grid 255 still from the program file.
    const AppSettings b = files().load();
    EXPECT_EQ(b.examCounter, 501);
    EXPECT_EQ(b.traceColour, 0x00FF00);
    EXPECT_EQ(b.gridColour, 255);
}

TEST_F(InstalledSettings, AUsersOwnFileKeepsHisPreferencesAndNoPassword)
{
    placeProgramFile(0444);
    lockProgramFolder();
    QDir().mkpath(QFileInfo(files().userFile()).path());
    const QByteArray own = PasswordHash::hash(QStringLiteral("minha"));
    {
        QFile f(files().userFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Form]\nCurva=65280\nEngenharia=\"" + own + "\"\n[Login]\nManutencao=\"" + own + "\"\n");
    }
    AppSettings a = files().load();
    // Password keys in the user's own file are ignored, while its preferences, such as Curva, are
    // still read.
    EXPECT_TRUE(a.maintenancePassword.isEmpty());
    EXPECT_FALSE(engineeringPasswordMatches(a.engineeringPassword, QStringLiteral("minha")));
    EXPECT_EQ(a.traceColour, 65280);
    a.gridColour = 77;
    ASSERT_TRUE(files().save(a));
    const QByteArray written = contents(files().userFile());
    EXPECT_TRUE(written.contains("Grade=77")) << written.constData();
    EXPECT_TRUE(written.contains("Curva=65280")) << written.constData();
    // Saving to the user's file writes preferences only, never a password hash.
    EXPECT_FALSE(written.contains("argon2id")) << written.constData();
}

TEST_F(InstalledSettings, UsersShareTheCounterOfAWritableFileBesideAReadOnlyProgram)
{
    // The file can be written even though its folder cannot, so the save updates it in place and
    // no user file is created.
    placeProgramFile(0666);
    lockProgramFolder();
    AppSettings a = files("ana").load();
    a.examCounter += 3;
    ASSERT_TRUE(files("ana").save(a));
    EXPECT_FALSE(QFile::exists(files("ana").userFile()));

    AppSettings b = files("bia").load();
    // The second user sees the first user's 500 + 3 = 503, and a counter-only save by the second
    // user reaches the first.
    EXPECT_EQ(b.examCounter, 503);
    ASSERT_TRUE(files("bia").saveExamCounter(504));
    EXPECT_EQ(files("ana").load().examCounter, 504);
    // Written in place: the administrator's other sections stay.
    EXPECT_TRUE(contents(files().programFile()).contains("Name=/srv/quorvex.db"));
}

TEST_F(InstalledSettings, TheCounterNeverGoesBack)
{
    placeProgramFile(0644);
    // A session that started when the counter was 450 closes after another one wrote 500.
    AppSettings a = files().load();
    // A lower counter never replaces the stored 500, whether it comes through save or through
    // saveExamCounter.
    a.examCounter = 451;
    ASSERT_TRUE(files().save(a));
    EXPECT_EQ(files().load().examCounter, 500);
    ASSERT_TRUE(files().saveExamCounter(460));
    EXPECT_EQ(files().load().examCounter, 500);
}

TEST_F(InstalledSettings, AUsersFileIsFoldedIntoTheProgramsFileOnceThatCanBeWritten)
{
    // Both the program file and its folder are writable here, so a save can absorb the user's
    // file.
    placeProgramFile(0644);
    QDir().mkpath(QFileInfo(files().userFile()).path());
    {
        QSettings own(files().userFile(), QSettings::IniFormat);
        own.setValue(QStringLiteral("Form/Exames"), 720);
        own.setValue(QStringLiteral("Form/Curva"), 65280);
    }
    // The user's 720 and trace colour override the program file's values; the grid colour of 255
    // still comes from the program file.
    AppSettings a = files().load();
    EXPECT_EQ(a.examCounter, 720);
    EXPECT_EQ(a.traceColour, 65280);
    EXPECT_EQ(a.gridColour, 255);
    // The save writes everything into the program file, keeps its [Database] section, and deletes
    // the user's file.
    ASSERT_TRUE(files().save(a));
    EXPECT_FALSE(QFile::exists(files().userFile()));
    const QSettings shared(files().programFile(), QSettings::IniFormat);
    EXPECT_EQ(shared.value(QStringLiteral("Form/Exames")).toInt(), 720);
    EXPECT_EQ(shared.value(QStringLiteral("Form/Curva")).toInt(), 65280);
    EXPECT_EQ(shared.value(QStringLiteral("Database/Name")).toString(), QStringLiteral("/srv/quorvex.db"));
}

TEST_F(InstalledSettings, SettingsThatCanBeWrittenNowhereAreReported)
{
    placeProgramFile(0444);
    lockProgramFolder();
    // The user's configuration folder cannot be created either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ana")));
    // A read-only "ana" folder stops the user's .config folder from being created, so no file is
    // left to write to.
    ASSERT_EQ(chmod(dir.filePath(QStringLiteral("ana")).toLocal8Bit().constData(), 0555), 0);
    AppSettings a = files().load();
    a.examCounter = 501;
    EXPECT_FALSE(files().save(a));
    EXPECT_FALSE(files().saveExamCounter(502));
    // Both failed saves leave the stored counter at 500.
    EXPECT_EQ(files().load().examCounter, 500);
}

TEST_F(InstalledSettings, TheCommandLineReadsTheAdministratorsFileWhenThereIsOne)
{
    const QString program = SettingsFile::installed(programFolder(), QStringLiteral("quorvex")).programFile();
    const QString own = SettingsFile::installed(programFolder(), QStringLiteral("quorvex")).userFile();
    // While the program folder can be written, the program file is chosen even though it does not
    // exist yet.
    EXPECT_EQ(SettingsFile::pathFor(programFolder(), QStringLiteral("quorvex")), program);
    lockProgramFolder();
    // In a locked folder with no program file, the user's file is chosen instead.
    EXPECT_EQ(SettingsFile::pathFor(programFolder(), QStringLiteral("quorvex")), own);
    // The folder is reopened so placeProgramFile can create the file, and then locked again.
    chmod(programFolder().toLocal8Bit().constData(), 0755);
    placeProgramFile(0444);
    lockProgramFolder();
    // An existing program file is chosen even when both it and its folder are read-only.
    EXPECT_EQ(SettingsFile::pathFor(programFolder(), QStringLiteral("quorvex")), program);
}

} // namespace
} // namespace quorvex
