#pragma once

#include "platform/dicompeer.h"
#include "platform/networkfailure.h"
#include "platform/result.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmnet/assoc.h>
#include <string>
#include <vector>

namespace quorvex {

// One association with a peer, requested through DCMTK's association layer, every wait bounded
// by the peer's timeout; released by release(), aborted when destroyed still open.
class DcmtkAssociation
{
public:
    struct Context
    {
        std::string abstractSyntax;
        std::vector<std::string> transferSyntaxes;
    };

    explicit DcmtkAssociation(const DicomPeer& peer) : m_peer(peer) {}
    ~DcmtkAssociation();
    DcmtkAssociation(const DcmtkAssociation&) = delete;
    DcmtkAssociation& operator=(const DcmtkAssociation&) = delete;

    // Connects and negotiates the presentation contexts; the failure says why the peer could not
    // be reached or refused.
    Result<NetworkFailure> open(const std::vector<Context>& contexts);
    // The accepted context for the abstract syntax; 0 when the peer accepted none.
    T_ASC_PresentationContextID acceptedContext(const std::string& abstractSyntax) const;
    // Ends the association politely; a peer that does not confirm is left (the work is done).
    void release();

    T_ASC_Association* handle() const { return m_association; }
    int timeoutSeconds() const { return m_peer.timeoutSeconds; }
    DIC_US nextMessageId();

    // The reason a failed DCMTK call gives, with its text; `step` says what was being waited for.
    Result<NetworkFailure> failure(const OFCondition& condition, const char* step) const;

private:
    void dispose();

    DicomPeer m_peer;
    T_ASC_Network* m_network = nullptr;
    T_ASC_Parameters* m_parameters = nullptr;
    T_ASC_Association* m_association = nullptr;
    bool m_open = false;
};

} // namespace quorvex
