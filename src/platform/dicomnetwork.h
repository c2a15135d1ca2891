#pragma once

#include "platform/dicompeer.h"
#include "platform/networkfailure.h"
#include "platform/result.h"
#include "platform/scheduledprocedure.h"
#include "platform/worklistquery.h"

#include <QByteArray>

#include <vector>

namespace quorvex {

// The DICOM services this station uses on the hospital's network: verification (C-ECHO), storage
// of objects in the PACS (C-STORE) and the modality worklist (C-FIND).
//
// Every call opens its own association, does its work, releases the association and returns; it
// blocks the calling thread meanwhile, each wait on the network (connecting, the association's
// answer, each response) bounded by the peer's timeout. A window never calls it directly: it goes
// through DicomNetworkRunner, which runs the calls on a worker thread and hands their results back
// on the window's thread. Calls on different threads may run at the same time.
class DicomNetwork
{
public:
    virtual ~DicomNetwork() = default;

    // Asks the peer whether it answers (C-ECHO).
    virtual Result<NetworkFailure> echo(const DicomPeer& peer) = 0;

    // Sends DICOM files (preamble, meta header, data set, as the exports write them) to the peer in
    // one association, in order, and stops at the first that fails: the failure's detail then
    // names that object's SOP Instance UID. An object the peer already holds is replaced, as the
    // PACS does for one SOP Instance UID.
    virtual Result<NetworkFailure> store(const DicomPeer& peer, const std::vector<QByteArray>& files) = 0;

    // Asks the worklist server for the scheduled procedure steps that match the query (C-FIND).
    // At most kMaxWorklistItems are taken (an implementation may take fewer); a server that sends
    // more is asked to stop and the answer is refused as a bad response rather than shown in part.
    virtual ResultOf<std::vector<ScheduledProcedure>, NetworkFailure>
    findWorklist(const DicomPeer& peer, const WorklistQuery& query) = 0;

    static constexpr int kMaxWorklistItems = 5000;
};

} // namespace quorvex
