#pragma once

#include "platform/dicomnetwork.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>

#include <atomic>
#include <vector>

namespace quorvex {

// A DICOM network that answers what the test set, remembers what it was asked, and, when told to
// hold, waits in each call until the test lets it go (to show that a caller does not wait).
class FakeDicomNetwork : public DicomNetwork
{
public:
    struct Call
    {
        enum class Kind
        {
            Echo,
            Store,
            FindWorklist
        } kind;
        DicomPeer peer;
        std::vector<QByteArray> files;
        WorklistQuery query;
    };

    Result<NetworkFailure> echo(const DicomPeer& peer) override
    {
        enter({Call::Kind::Echo, peer, {}, {}});
        return echoAnswer;
    }
    Result<NetworkFailure> store(const DicomPeer& peer, const std::vector<QByteArray>& files) override
    {
        enter({Call::Kind::Store, peer, files, {}});
        return storeAnswer;
    }
    ResultOf<std::vector<ScheduledProcedure>, NetworkFailure>
    findWorklist(const DicomPeer& peer, const WorklistQuery& query) override
    {
        enter({Call::Kind::FindWorklist, peer, {}, query});
        if (!worklistFailure)
            return worklistFailure;
        return worklist;
    }

    // Every later call waits for one release() each.
    void hold() { m_holding = true; }
    void release(int calls = 1) { m_gate.release(calls); }

    std::vector<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    Result<NetworkFailure> echoAnswer;
    Result<NetworkFailure> storeAnswer;
    Result<NetworkFailure> worklistFailure;
    std::vector<ScheduledProcedure> worklist;

private:
    void enter(Call call)
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.push_back(std::move(call));
        }
        if (m_holding)
            m_gate.acquire();
    }

    mutable QMutex m_mutex;
    std::vector<Call> m_calls;
    std::atomic<bool> m_holding = false;
    QSemaphore m_gate;
};

} // namespace quorvex
