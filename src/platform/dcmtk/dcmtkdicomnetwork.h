#pragma once

#include "platform/dicomnetwork.h"

namespace quorvex {

// The DICOM services through DCMTK's association and message layers (dcmnet), each call in an
// association of its own. The first one made silences DCMTK's own log (failures come back as
// results) and sets TCP_NODELAY in the environment, which DCMTK reads to send without delay:
// make it on the main thread, before worker threads run.
class DcmtkDicomNetwork : public DicomNetwork
{
public:
    // `maxWorklistItems`: how many items a worklist answer may hold before it is refused.
    explicit DcmtkDicomNetwork(int maxWorklistItems = kMaxWorklistItems);

    Result<NetworkFailure> echo(const DicomPeer& peer) override;
    Result<NetworkFailure> store(const DicomPeer& peer, const std::vector<QByteArray>& files) override;
    ResultOf<std::vector<ScheduledProcedure>, NetworkFailure>
    findWorklist(const DicomPeer& peer, const WorklistQuery& query) override;

private:
    int m_maxWorklistItems;
};

} // namespace quorvex
