#pragma once

#include "app/settings/appsettings.h"
#include "platform/dicompeer.h"
#include "platform/result.h"
#include "users/profilelevel.h"

#include <QString>

#include <optional>

namespace quorvex {

// The hospital's two DICOM servers.
enum class HospitalServer
{
    Pacs,
    Worklist
};

// The values of the window "PACS e lista de trabalho", in the order it shows them.
enum class HospitalField
{
    PacsHost,
    PacsPort,
    PacsAeTitle,
    LocalAeTitle,   // this station's AE title, for both servers
    TimeoutSeconds, // every wait on the network, for both servers
    WorklistHost,
    WorklistPort,
    WorklistAeTitle
};

// A value that cannot be used, and which.
struct InvalidField
{
    HospitalField field;
    QString value;
};

// The sections [PACS] and [Worklist] of the settings file as typed values. The worklist server is
// asked with this station's AE title and the timeout of the PACS section: `worklist` holds only its
// host, port and AE title.
struct HospitalServers
{
    DicomPeer pacs{{}, 104, {}, QStringLiteral("QUORVEX"), 10};
    DicomPeer worklist{{}, 104, {}, {}, 0};

    // The peer as the network is asked: the worklist with this station's title and timeout.
    DicomPeer peer(HospitalServer server) const;
    // A server with neither host nor AE title is not used: saved without them, never tested.
    bool uses(HospitalServer server) const;

    bool operator==(const HospitalServers& other) const;
};

// Why the settings were not saved.
enum class HospitalServersFailure
{
    InvalidValue, // a value cannot be used; nothing was written (the detail names the key)
    CannotWrite   // the file could not be written; the detail names it
};

// Reading and writing the two sections in one settings file (the one the program and the
// command-line companion read them from, see hospitalServersFile). Saving writes only their keys:
// the file's other sections and keys stay as they are, and a file made by saving is readable by
// its owner alone.
class HospitalServersFile
{
public:
    explicit HospitalServersFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // The file's values; what it lacks gets its default. A number that the file holds as text
    // other than a number is read as -1, which check() refuses.
    HospitalServers load() const;
    // Writes the values when check() finds nothing wrong with them.
    [[nodiscard]] Result<HospitalServersFailure> save(const HospitalServers& servers) const;

private:
    QString m_path;
};

// The first value that cannot be used, by the network's own rules: on every server that is used
// (see HospitalServers::uses), and on this station's AE title and the timeout always.
std::optional<InvalidField> check(const HospitalServers& servers);
// The same for the values one server is tested with.
std::optional<InvalidField> check(const HospitalServers& servers, HospitalServer server);

// The file the program keeps the two sections in, of the settings files `files`: the program's
// own file when it exists or can be made, else the user's (the file the companion reads).
QString hospitalServersFile(const SettingsFile& files);

// Whether a login of this level may see and change the hospital's servers: Master and Admin (and
// the maintenance login, above both).
bool mayEditHospitalServers(ProfileLevel level);

// What the user reads: a value that cannot be used, named by its caption in the window, with what
// it may be; why the settings were not saved.
QString invalidFieldText(const InvalidField& invalid);
QString hospitalServersFailureText(const Result<HospitalServersFailure>& failure);
// The caption of a server in the window's texts ("PACS", "lista de trabalho").
QString hospitalServerName(HospitalServer server);

} // namespace quorvex
