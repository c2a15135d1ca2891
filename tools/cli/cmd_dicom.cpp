/*
 * Runs the two DICOM network commands, echo (C-ECHO to the PACS) and worklist (a worklist query
 * for one day). Both read DicomSettings from an INI file, ask the settings for a peer, and talk to
 * it through DcmtkDicomNetwork. Every NetworkFailure is printed and mapped by exitStatus to one of
 * the NetworkExit codes. Worklist items are printed either as a JSON array or as a tab-separated
 * table; any problems found in an item go to standard error.
 */
#include "app/settings/appsettings.h"
#include "commandline.h"
#include "commands.h"
#include "platform/dcmtk/dcmtkdicomnetwork.h"
#include "platform/dicomsettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace quorvex::cli {

namespace {

// Exit statuses of the commands that talk to the hospital's DICOM servers.
enum NetworkExit
{
    kNetworkOk = 0,
    kServerFailed = 1, // the server answered with a failure, or an answer that cannot be read
    kBadSettings = 3,  // the settings file does not name a usable server
    kUnreachable = 4,  // no server at that host and port (refused, unknown host)
    kRefused = 5,      // the server refused the association (AE titles) or the service
    kTimedOut = 6      // the server did not answer within the timeout
};

// The help text handed out by networkExitStatuses. It must keep matching NetworkExit and
// exitStatus whenever either one changes.
const char kExitStatuses[] =
    "Exit status: 0 done; 1 the server answered with a failure or an answer that cannot be read;\n"
    "2 wrong arguments; 3 the settings do not name a usable server; 4 no server answers at that host\n"
    "and port (connection refused, unknown host); 5 the server refused the association (AE title not\n"
    "recognised) or the service; 6 no answer within TimeoutSeconds.";

// Several failures share one status. Host not found and connection refused both give 4, and any
// rejection of an AE title, the association or the service gives 5.
int exitStatus(NetworkFailure reason)
{
    switch (reason) {
    case NetworkFailure::InvalidSettings:
        return kBadSettings;
    case NetworkFailure::HostNotFound:
    case NetworkFailure::ConnectionRefused:
        return kUnreachable;
    case NetworkFailure::CalledAeTitleRejected:
    case NetworkFailure::CallingAeTitleRejected:
    case NetworkFailure::AssociationRejected:
    case NetworkFailure::ServiceNotAccepted:
        return kRefused;
    case NetworkFailure::Timeout:
        return kTimedOut;
    // These four break out of the switch, like any value the switch does not name, and end at
    // kServerFailed.
    case NetworkFailure::PeerFailure:
    case NetworkFailure::ConnectionLost:
    case NetworkFailure::BadResponse:
    case NetworkFailure::BadObject:
        break;
    }
    return kServerFailed;
}

void addSettingsOption(CommandLine& line)
{
    line.addValue(QStringLiteral("settings"), QStringLiteral("FILE"),
                  QStringLiteral("The settings file to read; without it, the program's settings file."));
}

DicomSettings readSettings(const CommandLine& line)
{
    // Without --settings, the path is the one SettingsFile::pathFor gives for "quorvex" in the
    // executable's folder.
    const QString path =
        line.isSet(QStringLiteral("settings"))
            ? line.value(QStringLiteral("settings"))
            : SettingsFile::pathFor(QCoreApplication::applicationDirPath(), QStringLiteral("quorvex"));
    const QSettings file(path, QSettings::IniFormat);
    return DicomSettings::fromSettings(file);
}

// Prints the failure text for the peer and returns its exit status, so a caller can write return
// failed(...).
int failed(const Result<NetworkFailure>& failure, const DicomPeer& peer)
{
    printError(networkFailureText(failure, peer));
    return exitStatus(failure.reason());
}

// Single-letter codes. Unknown, and any value not listed, give an empty string.
QString sexText(ScheduledSex sex)
{
    switch (sex) {
    case ScheduledSex::Male:
        return QStringLiteral("M");
    case ScheduledSex::Female:
        return QStringLiteral("F");
    case ScheduledSex::Other:
        return QStringLiteral("O");
    case ScheduledSex::Unknown:
        break;
    }
    return {};
}

// Names for each flag set in problems. The order of the table fixes the order of the output,
// whatever order the flags were set in.
QStringList problemNames(ScheduledProcedure::Problems problems)
{
    using P = ScheduledProcedure::Problem;
    const std::pair<P, const char*> names[] = {
        {P::UnknownCharacterSet, "character-set"},  {P::PatientIdDropped, "patient-id-dropped"},
        {P::AccessionDropped, "accession-dropped"}, {P::StudyUidDropped, "study-uid-dropped"},
        {P::StationDropped, "station-dropped"},     {P::TextCut, "text-cut"},
        {P::InvalidDate, "invalid-date"},           {P::ExtraValues, "extra-values"}};
    QStringList out;
    for (const auto& [flag, name] : names)
        if (problems.testFlag(flag))
            out.append(QLatin1String(name));
    return out;
}

// Invalid dates and times become empty strings rather than null. The time keeps its seconds here,
// unlike the table line.
QJsonObject itemJson(const ScheduledProcedure& p)
{
    const auto name = [](const PersonName& n) {
        return QJsonObject{
            {QStringLiteral("family"), n.family}, {QStringLiteral("given"), n.given},
            {QStringLiteral("middle"), n.middle}, {QStringLiteral("prefix"), n.prefix},
            {QStringLiteral("suffix"), n.suffix}, {QStringLiteral("display"), n.displayName()}};
    };
    return QJsonObject{
        {QStringLiteral("patientName"), name(p.patientName)},
        {QStringLiteral("patientId"), p.patientId},
        {QStringLiteral("birthDate"), p.birthDate.isValid() ? p.birthDate.toString(Qt::ISODate) : QString()},
        {QStringLiteral("sex"), sexText(p.sex)},
        {QStringLiteral("accessionNumber"), p.accessionNumber},
        {QStringLiteral("requestedProcedure"), p.requestedProcedureDescription},
        {QStringLiteral("requestedProcedureId"), p.requestedProcedureId},
        {QStringLiteral("referringPhysician"), name(p.referringPhysician)},
        {QStringLiteral("scheduledDate"),
         p.scheduledDate.isValid() ? p.scheduledDate.toString(Qt::ISODate) : QString()},
        {QStringLiteral("scheduledTime"),
         p.scheduledTime.isValid() ? p.scheduledTime.toString(QStringLiteral("HH:mm:ss")) : QString()},
        {QStringLiteral("stepDescription"), p.scheduledStepDescription},
        {QStringLiteral("studyInstanceUid"), p.studyInstanceUid},
        {QStringLiteral("stationAeTitle"), p.stationAeTitle},
        {QStringLiteral("modality"), p.modality},
        {QStringLiteral("problems"), QJsonArray::fromStringList(problemNames(p.problems))}};
}

// One line per item, its values separated by tabs (the values hold none).
QString itemLine(const ScheduledProcedure& p)
{
    // The columns follow the header in worklistCommand, with the time as HH:mm and the birth date
    // as dd/MM/yyyy.
    return QStringList{p.scheduledTime.isValid() ? p.scheduledTime.toString(QStringLiteral("HH:mm"))
                                                 : QString(),
                       p.patientName.displayName(),
                       p.patientId,
                       p.birthDate.isValid() ? p.birthDate.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                       sexText(p.sex),
                       p.accessionNumber,
                       p.requestedProcedureDescription,
                       p.referringPhysician.displayName(),
                       p.studyInstanceUid}
        .join(QLatin1Char('\t'));
}

} // namespace

// Asks the PACS whether it answers (C-ECHO).
int echoCommand(CommandLine& line)
{
    addSettingsOption(line);
    // No arguments are accepted, only options.
    if (!line.parse(0, 0))
        return line.exitStatus();
    const DicomSettings settings = readSettings(line);
    const ResultOf<DicomPeer, NetworkFailure> peer = settings.pacsPeer();
    // An unusable PACS entry is reported against settings.pacs, because no peer was built from it.
    if (!peer)
        return failed(peer.status(), settings.pacs);
    DcmtkDicomNetwork network;
    if (const Result<NetworkFailure> echoed = network.echo(peer.value()); !echoed)
        return failed(echoed, peer.value());
    printOut(QStringLiteral("%1 (%2:%3) answers.\n")
                 .arg(peer.value().calledAeTitle, peer.value().host)
                 .arg(peer.value().port)
                 .toUtf8());
    return kNetworkOk;
}

// Lists the hospital's scheduled ECG procedures for this station.
int worklistCommand(CommandLine& line)
{
    line.addValue(QStringLiteral("date"), QStringLiteral("YYYY-MM-DD"),
                  QStringLiteral("The day of the scheduled procedures (default: today)."));
    line.addFlag(QStringLiteral("json"), QStringLiteral("Prints the items as a JSON array."));
    addSettingsOption(line);
    if (!line.parse(0, 0))
        return line.exitStatus();
    // Defaults to today's date on the system running the command.
    QDate day = QDate::currentDate();
    if (line.isSet(QStringLiteral("date"))) {
        // Only YYYY-MM-DD is accepted. Anything that does not parse, such as 2024-13-01, is
        // refused as a usage error.
        day = QDate::fromString(line.value(QStringLiteral("date")), Qt::ISODate);
        if (!day.isValid())
            return line.usageError(QStringLiteral("--date takes a date as YYYY-MM-DD"));
    }
    const DicomSettings settings = readSettings(line);
    const ResultOf<DicomPeer, NetworkFailure> peer = settings.worklistPeer();
    if (!peer)
        return failed(peer.status(), settings.worklist);
    DcmtkDicomNetwork network;
    const auto answer =
        network.findWorklist(peer.value(), WorklistQuery::forDay(peer.value().callingAeTitle, day));
    if (!answer)
        return failed(answer.status(), peer.value());

    // With --json the whole answer is printed as one array, and problems appear only inside each
    // item, not on standard error.
    if (line.isSet(QStringLiteral("json"))) {
        QJsonArray items;
        for (const ScheduledProcedure& p : answer.value())
            items.append(itemJson(p));
        printOut(QJsonDocument(items).toJson(QJsonDocument::Indented));
        return kNetworkOk;
    }
    QString out = QStringLiteral(
        "Hora\tPaciente\tID\tNascimento\tSexo\tAcesso\tProcedimento\tMéd. solic.\tStudy UID\n");
    // Items are counted from one, so the numbers on standard error match each item's position in
    // the table.
    int n = 0;
    for (const ScheduledProcedure& p : answer.value()) {
        out += itemLine(p) + QLatin1Char('\n');
        ++n;
        // Problems go to standard error, so the table on standard output keeps one line per item
        // and nothing more.
        if (p.problems)
            printError(QStringLiteral("item %1: %2")
                           .arg(n)
                           .arg(problemNames(p.problems).join(QStringLiteral(", "))));
    }
    printOut(out.toUtf8());
    return kNetworkOk;
}

const char* networkExitStatuses()
{
    return kExitStatuses;
}

} // namespace quorvex::cli
