#pragma once

#include <QString>

#include <utility>

namespace quorvex {

// What an operation that can fail gives back: done, or the reason it failed with the detail a
// message needs (the engine's own text, a file name). The operation never composes the text the
// user reads: the window or the command that shows the failure composes it from the reason, and a
// caller decides what to do from the reason, never from a message's wording.
template <typename Reason>
class [[nodiscard]] Result
{
public:
    // Done.
    Result() = default;
    // Failed.
    Result(Reason reason, QString detail = {}) : m_failed(true), m_reason(reason), m_detail(std::move(detail)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    Reason reason() const { return m_reason; }
    const QString& detail() const { return m_detail; }

private:
    bool m_failed = false;
    Reason m_reason{};
    QString m_detail;
};

} // namespace quorvex
