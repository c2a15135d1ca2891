/*
 * Wraps one DCMTK association with a peer. open() sets DCMTK's timeouts, creates the network and
 * parameters, proposes the contexts and requests the association. Callers then look up accepted
 * contexts, number messages and call release(). failure() maps DCMTK conditions to NetworkFailure
 * reasons, and dispose() frees whichever handles exist.
 */
#include "platform/dcmtk/dcmtkassociation.h"

#include <dcmtk/dcmnet/cond.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>

namespace quorvex {

namespace {

// The largest PDU this station receives: large enough that a worklist answer or a C-STORE
// response needs few reads.
constexpr unsigned long kMaxReceivePdu = 65536;

// Condition texts come in the local 8-bit encoding and are trimmed for display.
QString conditionText(const OFCondition& condition)
{
    return QString::fromLocal8Bit(condition.text()).trimmed();
}

} // namespace

DcmtkAssociation::~DcmtkAssociation()
{
    // A peer still associated is sent an abort before the handles are freed.
    if (m_open)
        ASC_abortAssociation(m_association);
    dispose();
}

void DcmtkAssociation::dispose()
{
    if (m_association != nullptr) {
        // The association owns the parameters it was requested with.
        ASC_dropAssociation(m_association);
        ASC_destroyAssociation(&m_association);
        // Cleared so the next step does not free the parameters a second time.
        m_parameters = nullptr;
    }
    if (m_parameters != nullptr)
        ASC_destroyAssociationParameters(&m_parameters);
    if (m_network != nullptr)
        ASC_dropNetwork(&m_network);
    m_open = false;
}

Result<NetworkFailure> DcmtkAssociation::open(const std::vector<Context>& contexts)
{
    const int timeout = m_peer.timeoutSeconds;
    // These are process-wide settings of DCMTK: the connection's wait and the sockets' send and
    // receive waits. Every call sets them to its own peer's timeout before it connects.
    dcmConnectionTimeout.set(timeout);
    dcmSocketSendTimeout.set(timeout);
    dcmSocketReceiveTimeout.set(timeout);

    // Handles made here stay alive when open() fails later, and the destructor frees them through
    // dispose().
    OFCondition c = ASC_initializeNetwork(NET_REQUESTOR, 0, timeout, &m_network);
    if (c.good())
        c = ASC_createAssociationParameters(&m_parameters, kMaxReceivePdu);
    if (c.bad())
        return {NetworkFailure::ConnectionRefused, conditionText(c)};

    const QByteArray calling = m_peer.callingAeTitle.trimmed().toLatin1();
    const QByteArray called = m_peer.calledAeTitle.trimmed().toLatin1();
    ASC_setAPTitles(m_parameters, calling.constData(), called.constData(), nullptr);
    const QByteArray address = QStringLiteral("%1:%2").arg(m_peer.host.trimmed()).arg(m_peer.port).toLatin1();
    ASC_setPresentationAddresses(m_parameters, "localhost", address.constData());

    // Presentation context IDs must be odd, so they run 1, 3, 5; the third context gets 5.
    T_ASC_PresentationContextID id = 1;
    for (const Context& context : contexts) {
        std::vector<const char*> syntaxes;
        for (const std::string& syntax : context.transferSyntaxes)
            syntaxes.push_back(syntax.c_str());
        c = ASC_addPresentationContext(m_parameters, id, context.abstractSyntax.c_str(), syntaxes.data(),
                                       int(syntaxes.size()));
        if (c.bad())
            return {NetworkFailure::BadObject, conditionText(c)};
        id = T_ASC_PresentationContextID(id + 2);
    }

    c = ASC_requestAssociation(m_network, m_parameters, &m_association, nullptr, nullptr, DUL_NOBLOCK,
                               timeout);
    // A rejection naming either AE title gets its own reason. Any other rejection carries DCMTK's
    // description of the rejection parameters.
    if (c == DUL_ASSOCIATIONREJECTED) {
        T_ASC_RejectParameters rejection{};
        ASC_getRejectParameters(m_parameters, &rejection);
        if (rejection.reason == ASC_REASON_SU_CALLEDAETITLENOTRECOGNIZED)
            return NetworkFailure::CalledAeTitleRejected;
        if (rejection.reason == ASC_REASON_SU_CALLINGAETITLENOTRECOGNIZED)
            return NetworkFailure::CallingAeTitleRejected;
        OFString text;
        ASC_printRejectParameters(text, &rejection);
        return {NetworkFailure::AssociationRejected, QString::fromLatin1(text.c_str()).simplified()};
    }
    if (c.bad())
        return failure(c, "associação");
    // Set before the context check, so an association that accepted no context is still aborted
    // when destroyed.
    m_open = true;
    if (ASC_countAcceptedPresentationContexts(m_parameters) == 0)
        return {NetworkFailure::ServiceNotAccepted, QString::fromStdString(contexts.front().abstractSyntax)};
    return {};
}

T_ASC_PresentationContextID DcmtkAssociation::acceptedContext(const std::string& abstractSyntax) const
{
    // Gives 0 before any association exists, the same value as an unaccepted syntax.
    return m_association ? ASC_findAcceptedPresentationContextID(m_association, abstractSyntax.c_str()) : 0;
}

void DcmtkAssociation::release()
{
    if (!m_open)
        return;
    // Cleared first so a failed release is not followed by a second abort from the destructor.
    m_open = false;
    if (ASC_releaseAssociation(m_association).bad())
        ASC_abortAssociation(m_association);
}

DIC_US DcmtkAssociation::nextMessageId()
{
    // Needs a requested association. Each call returns the current ID and advances it.
    return m_association->nextMsgID++;
}

Result<NetworkFailure> DcmtkAssociation::failure(const OFCondition& condition, const char* step) const
{
    const QString text = QStringLiteral("%1: %2").arg(QLatin1String(step), conditionText(condition));
    // Only conditions from DCMTK's network module are mapped by code. Any other condition, or an
    // unlisted code, becomes BadResponse with the step in its text.
    if (condition.module() == OFM_dcmnet) {
        switch (condition.code()) {
        case DULC_UNKNOWNHOST:
            return {NetworkFailure::HostNotFound, conditionText(condition)};
        case DULC_TCPINITERROR: {
            // The system's reason: refused, unreachable, or no answer to the connection at all.
            const QString why = conditionText(condition);
            // A connect failure whose system text mentions a timeout is reported as Timeout. Any
            // other TCP setup failure counts as refused.
            if (why.contains(QLatin1String("timed out"), Qt::CaseInsensitive) ||
                why.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
                return {NetworkFailure::Timeout, QStringLiteral("conexão TCP")};
            return {NetworkFailure::ConnectionRefused, why};
        }
        case DULC_READTIMEOUT:
        case DIMSEC_NODATAAVAILABLE:
            // The detail is just the step, e.g. "C-FIND".
            return {NetworkFailure::Timeout, QLatin1String(step)};
        case DULC_PEERABORTEDASSOCIATION:
        case DULC_PEERREQUESTEDRELEASE:
        case DULC_NETWORKCLOSED:
        case DULC_TCPIOERROR:
        case DIMSEC_RECEIVEFAILED:
        case DIMSEC_SENDFAILED:
        case DIMSEC_READPDVFAILED:
            return {NetworkFailure::ConnectionLost, text};
        default:
            break;
        }
    }
    return {NetworkFailure::BadResponse, text};
}

} // namespace quorvex
