#pragma once

#include "platform/dicomnetwork.h"

namespace quorvex {

// The DICOM services through DCMTK's association and message layers (dcmnet), each call in an
// association of its own. DCMTK's own log is silenced: failures come back as results.
class DcmtkDicomNetwork : public DicomNetwork
{
public:
    // `maxWorklistItems`: how many items a worklist answer may hold before it is refused.
    explicit DcmtkDicomNetwork(int maxWorklistItems = kMaxWorklistItems);

    Result<NetworkFailure> echo(const DicomPeer& peer) override;
    Result<NetworkFailure> store(const DicomPeer& peer, const std::vector<QByteArray>& files) override;
    ResultOf<std::vector<ScheduledProcedure>, NetworkFailure> findWorklist(const DicomPeer& peer,
                                                                            const WorklistQuery& query) override;

private:
    int m_maxWorklistItems;
};

} // namespace quorvex
