#include "platform/dcmtk/dcmtkdicomnetwork.h"

#include "platform/dcmtk/dcmtkassociation.h"
#include "platform/dcmtk/worklistcodec.h"
#include "platform/dicomsettings.h"
#include "platform/dicomvalues.h"

#include <cstring>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/oflog/oflog.h>
#include <memory>
#include <mutex>

namespace quorvex {

namespace {

const std::vector<std::string> kUncompressed = {UID_LittleEndianExplicitTransferSyntax,
                                                UID_LittleEndianImplicitTransferSyntax};

// A status detail data set the message layer hands over, deleted with its owner.
struct StatusDetail
{
    DcmDataset* dataset = nullptr;
    ~StatusDetail() { delete dataset; }
};

// The peer's status as the detail of a failure: the code and the peer's comment, made safe.
QString statusText(DIC_US status, const StatusDetail& detail)
{
    QString text = QStringLiteral("status 0x%1").arg(status, 4, 16, QLatin1Char('0'));
    OFString comment;
    if (detail.dataset != nullptr && detail.dataset->findAndGetOFString(DCM_ErrorComment, comment).good()) {
        const QString safe = cleanText(QString::fromLatin1(comment.c_str()), kLongStringLength);
        if (!safe.isEmpty())
            text += QStringLiteral(", \"%1\"").arg(safe);
    }
    return text;
}

// Success, or one of the warnings after which the object is stored all the same.
bool storedStatus(DIC_US status)
{
    return status == STATUS_Success || (status & 0xf000) == 0xb000;
}

Result<NetworkFailure> checkedPeer(const DicomPeer& peer)
{
    return checkPeer(peer, QStringLiteral("PACS"), QStringLiteral("PACS"));
}

// An object to send: its data set and what the association needs to know about it.
struct Outgoing
{
    std::unique_ptr<DcmFileFormat> file;
    std::string sopClass;
    std::string sopInstance;
    std::string transferSyntax;
};

Result<NetworkFailure> readObject(const QByteArray& bytes, Outgoing& out)
{
    // A DICOM file: 128 bytes of preamble, then "DICM" and the meta header.
    if (bytes.size() < 132 || bytes.mid(128, 4) != "DICM")
        return {NetworkFailure::BadObject, QStringLiteral("não é um arquivo DICOM")};
    out.file = std::make_unique<DcmFileFormat>();
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.constData(), offile_off_t(bytes.size()));
    stream.setEos();
    out.file->transferInit();
    const OFCondition c = out.file->read(stream, EXS_Unknown, EGL_noChange, DCM_MaxReadLength);
    out.file->transferEnd();
    if (c.bad())
        return {NetworkFailure::BadObject, QString::fromLatin1(c.text())};
    DcmDataset* ds = out.file->getDataset();
    OFString sopClass, sopInstance;
    if (ds->findAndGetOFString(DCM_SOPClassUID, sopClass).bad() || sopClass.empty() ||
        ds->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).bad() || sopInstance.empty())
        return {NetworkFailure::BadObject, QStringLiteral("sem SOP Class UID ou SOP Instance UID")};
    out.sopClass = sopClass.c_str();
    out.sopInstance = sopInstance.c_str();
    out.transferSyntax = DcmXfer(ds->getOriginalXfer()).getXferID();
    return {};
}

} // namespace

DcmtkDicomNetwork::DcmtkDicomNetwork(int maxWorklistItems) : m_maxWorklistItems(maxWorklistItems)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // DCMTK writes its warnings to standard error by default; the results say what went wrong.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        // DCMTK sends a message's header and body in separate writes; with Nagle's algorithm on,
        // each exchange then waits for the peer's delayed acknowledgement (some 40 ms). DCMTK turns
        // it off for its connections when this variable is set; a value already there is kept.
        // Set once, when the first network object is made, before any worker thread reads it.
        qputenv("TCP_NODELAY", qgetenv("TCP_NODELAY").isEmpty() ? QByteArray("1") : qgetenv("TCP_NODELAY"));
    });
}

Result<NetworkFailure> DcmtkDicomNetwork::echo(const DicomPeer& peer)
{
    if (Result<NetworkFailure> checked = checkedPeer(peer); !checked)
        return checked;
    DcmtkAssociation association(peer);
    if (Result<NetworkFailure> opened = association.open({{UID_VerificationSOPClass, kUncompressed}});
        !opened)
        return opened;
    DIC_US status = 0;
    StatusDetail detail;
    const OFCondition c = DIMSE_echoUser(association.handle(), association.nextMessageId(), DIMSE_NONBLOCKING,
                                         peer.timeoutSeconds, &status, &detail.dataset);
    if (c.bad())
        return association.failure(c, "C-ECHO");
    association.release();
    if (status != STATUS_Success)
        return {NetworkFailure::PeerFailure, statusText(status, detail)};
    return {};
}

Result<NetworkFailure> DcmtkDicomNetwork::store(const DicomPeer& peer, const std::vector<QByteArray>& files)
{
    if (Result<NetworkFailure> checked = checkedPeer(peer); !checked)
        return checked;
    std::vector<Outgoing> objects(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (Result<NetworkFailure> read = readObject(files[i], objects[i]); !read)
            return read;
    if (objects.empty())
        return {};

    // One context per kind of object, in its own transfer syntax or either uncompressed one.
    std::vector<DcmtkAssociation::Context> contexts;
    for (const Outgoing& o : objects) {
        bool known = false;
        for (const auto& c : contexts)
            known = known || c.abstractSyntax == o.sopClass;
        if (known)
            continue;
        const bool uncompressed = DcmXfer(o.transferSyntax.c_str()).isNotEncapsulated();
        contexts.push_back(
            {o.sopClass, uncompressed ? kUncompressed : std::vector<std::string>{o.transferSyntax}});
    }
    DcmtkAssociation association(peer);
    if (Result<NetworkFailure> opened = association.open(contexts); !opened)
        return opened;

    for (Outgoing& o : objects) {
        const T_ASC_PresentationContextID context = association.acceptedContext(o.sopClass);
        const QString which = QString::fromStdString(o.sopInstance);
        if (context == 0)
            return {NetworkFailure::ServiceNotAccepted,
                    QStringLiteral("%1 (%2)").arg(QString::fromStdString(o.sopClass), which)};
        T_DIMSE_C_StoreRQ request{};
        request.MessageID = association.nextMessageId();
        OFStandard::strlcpy(request.AffectedSOPClassUID, o.sopClass.c_str(),
                            sizeof(request.AffectedSOPClassUID));
        OFStandard::strlcpy(request.AffectedSOPInstanceUID, o.sopInstance.c_str(),
                            sizeof(request.AffectedSOPInstanceUID));
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        T_DIMSE_C_StoreRSP response{};
        StatusDetail detail;
        const OFCondition c =
            DIMSE_storeUser(association.handle(), context, &request, nullptr, o.file->getDataset(), nullptr,
                            nullptr, DIMSE_NONBLOCKING, peer.timeoutSeconds, &response, &detail.dataset);
        if (c.bad()) {
            const Result<NetworkFailure> failed = association.failure(c, "C-STORE");
            return {failed.reason(), QStringLiteral("%1; %2").arg(failed.detail(), which)};
        }
        if (!storedStatus(response.DimseStatus))
            return {NetworkFailure::PeerFailure,
                    QStringLiteral("%1; %2").arg(statusText(response.DimseStatus, detail), which)};
    }
    association.release();
    return {};
}

namespace {

// What the worklist answer gathers while the responses arrive.
struct FindState
{
    T_ASC_Association* association = nullptr;
    T_ASC_PresentationContextID context = 0;
    std::vector<ScheduledProcedure> items;
    int maxItems = 0;
    bool tooMany = false;
};

void onFindResponse(void* data, T_DIMSE_C_FindRQ* request, int /*responseCount*/,
                    T_DIMSE_C_FindRSP* /*response*/, DcmDataset* identifier)
{
    auto* state = static_cast<FindState*>(data);
    if (state->tooMany)
        return;
    if (int(state->items.size()) >= state->maxItems) {
        // Ask the server to stop; the answer is refused rather than shown in part.
        state->tooMany = true;
        (void)DIMSE_sendCancelRequest(state->association, state->context, request->MessageID);
        return;
    }
    if (identifier != nullptr)
        state->items.push_back(scheduledProcedureFrom(*identifier));
}

} // namespace

ResultOf<std::vector<ScheduledProcedure>, NetworkFailure>
DcmtkDicomNetwork::findWorklist(const DicomPeer& peer, const WorklistQuery& query)
{
    if (Result<NetworkFailure> checked = checkPeer(peer, QStringLiteral("Worklist"), QStringLiteral("PACS"));
        !checked)
        return checked;
    const std::string model = UID_FINDModalityWorklistInformationModel;
    DcmtkAssociation association(peer);
    if (Result<NetworkFailure> opened = association.open({{model, kUncompressed}}); !opened)
        return opened;

    DcmDataset keys;
    buildWorklistQuery(query, keys);
    FindState state;
    state.association = association.handle();
    state.context = association.acceptedContext(model);
    state.maxItems = m_maxWorklistItems;
    T_DIMSE_C_FindRQ request{};
    request.MessageID = association.nextMessageId();
    OFStandard::strlcpy(request.AffectedSOPClassUID, model.c_str(), sizeof(request.AffectedSOPClassUID));
    request.DataSetType = DIMSE_DATASET_PRESENT;
    request.Priority = DIMSE_PRIORITY_MEDIUM;
    int responses = 0;
    T_DIMSE_C_FindRSP response{};
    StatusDetail detail;
    const OFCondition c =
        DIMSE_findUser(association.handle(), state.context, &request, &keys, responses, onFindResponse,
                       &state, DIMSE_NONBLOCKING, peer.timeoutSeconds, &response, &detail.dataset);
    if (c.bad())
        return association.failure(c, "C-FIND");
    association.release();
    if (state.tooMany)
        return {NetworkFailure::BadResponse,
                QStringLiteral("mais de %1 itens na lista de trabalho").arg(m_maxWorklistItems)};
    if (response.DimseStatus != STATUS_Success)
        return {NetworkFailure::PeerFailure, statusText(response.DimseStatus, detail)};
    return std::move(state.items);
}

} // namespace quorvex
