#pragma once

#include <QString>

namespace quorvex {

// A DICOM application on the network that this station talks to (the PACS, the worklist server)
// and how this station introduces itself to it.
struct DicomPeer
{
    QString host;           // name or address
    int port = 104;         // 1..65535
    QString calledAeTitle;  // the peer's application entity title (at most 16 characters)
    QString callingAeTitle; // this station's application entity title
    // Every wait on the network (connecting, the association's answer, each response) ends after
    // this many seconds.
    int timeoutSeconds = 10;
};

} // namespace quorvex
