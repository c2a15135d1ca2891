#pragma once

#include "platform/dicompeer.h"
#include "platform/networkfailure.h"
#include "platform/result.h"

#include <QString>

class QSettings;

namespace quorvex {

// The hospital's DICOM servers as the settings file names them:
//
//   [PACS]      Host, Port (104), AETitle, LocalAETitle (this station, "QUORVEX"), TimeoutSeconds (10)
//   [Worklist]  Host, Port (104), AETitle
//
// The worklist server is asked with this station's AE title and the timeout of [PACS]. A value
// that is there but cannot be used (a port that is no number, an AE title of 17 characters) is not
// replaced by a default: the peer is then refused with the key and the value it holds.
struct DicomSettings
{
    DicomPeer pacs;
    DicomPeer worklist;

    static DicomSettings fromSettings(const QSettings& settings);

    // The peer when its settings can be used; else InvalidSettings, the detail naming the key.
    ResultOf<DicomPeer, NetworkFailure> pacsPeer() const;
    ResultOf<DicomPeer, NetworkFailure> worklistPeer() const;

    static constexpr int kDefaultPort = 104;
    static constexpr int kDefaultTimeoutSeconds = 10;
    static constexpr int kMaxTimeoutSeconds = 600;

private:
    // A key that holds something other than a number, named with its value.
    QString m_pacsProblem;
    QString m_worklistProblem;
    QString m_stationProblem; // [PACS] TimeoutSeconds, which both peers use
};

// InvalidSettings when the peer cannot be used (no host, a port out of 1..65535, an AE title DICOM
// does not allow, a timeout out of 1..600 s); the detail names the setting: the peer's own under
// `section`, this station's title and the timeout under `stationSection`.
Result<NetworkFailure> checkPeer(const DicomPeer& peer, const QString& section,
                                 const QString& stationSection);

} // namespace quorvex
