#pragma once

#include <QString>

#include <optional>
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
    Result(Reason reason, QString detail = {}) : m_failed(true), m_reason(reason), m_detail(std::move(detail))
    {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    Reason reason() const { return m_reason; }
    const QString& detail() const { return m_detail; }

private:
    bool m_failed = false;
    Reason m_reason{};
    QString m_detail;
};

// The same for an operation that gives a value when it is done.
template <typename T, typename Reason>
class [[nodiscard]] ResultOf
{
public:
    // Done, with the value.
    ResultOf(T value) : m_value(std::move(value)) {}
    // Failed.
    ResultOf(Reason reason, QString detail = {}) : m_status(reason, std::move(detail)) {}
    ResultOf(Result<Reason> failed) : m_status(std::move(failed)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only when done.
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    Reason reason() const { return m_status.reason(); }
    const QString& detail() const { return m_status.detail(); }
    // Done, or the failure, without the value.
    const Result<Reason>& status() const { return m_status; }

private:
    std::optional<T> m_value;
    Result<Reason> m_status;
};

} // namespace quorvex
