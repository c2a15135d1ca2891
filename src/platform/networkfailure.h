#pragma once

#include "platform/dicompeer.h"
#include "platform/result.h"

#include <QString>

namespace quorvex {

// Why a DICOM operation with a peer (echo, store, worklist query) did not succeed.
enum class NetworkFailure
{
    InvalidSettings,        // the peer's settings cannot be used; the detail names the key and its value
    HostNotFound,           // the host's name does not resolve; the detail holds the system's text
    ConnectionRefused,      // nothing listens at the host and port, or the network is unreachable
    Timeout,                // the peer did not answer within the timeout; the detail says at which step
    CalledAeTitleRejected,  // the peer refused the association: it does not know its own AE title as given
    CallingAeTitleRejected, // the peer refused the association: it does not know this station's AE title
    AssociationRejected,    // the peer refused the association for another reason, given in the detail
    ServiceNotAccepted,     // the association holds no context for the service or object; the detail names it
    PeerFailure,    // the peer answered with a failure status; the detail holds the status and its comment
    ConnectionLost, // the peer closed or aborted the association in the middle of the operation
    BadResponse,    // the peer's answer cannot be read or breaks the protocol; the detail says how
    BadObject       // an object handed over for sending is not a readable DICOM file
};

// The message that tells the user why the operation with `peer` failed, in the interface's language.
QString networkFailureText(const Result<NetworkFailure>& failure, const DicomPeer& peer);

} // namespace quorvex
