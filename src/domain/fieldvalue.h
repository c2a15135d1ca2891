#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace quorvex::domain {

// The value of one field: typed, present or absent, and, only when it arrived as a text the
// program would not write itself for that value (" 70" aligned, "070", a blank mask, a word where
// a number belongs), that text, so that it leaves again exactly as it came.
template <typename T>
class FieldValue
{
public:
    FieldValue() = default;
    FieldValue(T value) : m_value(std::move(value)) {}

    // The value read from `text`: `parsed` (none when the text holds no value) and `canonical`,
    // the text the program writes for it; the text is kept only when it differs from that.
    static FieldValue fromText(const QString& text, std::optional<T> parsed, const QString& canonical);

    bool present() const { return m_value.has_value(); }
    const std::optional<T>& value() const { return m_value; }
    const std::optional<QString>& asArrived() const { return m_asArrived; }
    bool operator==(const FieldValue&) const = default;

private:
    std::optional<T> m_value;
    std::optional<QString> m_asArrived;
};

template <typename T>
FieldValue<T> FieldValue<T>::fromText(const QString& text, std::optional<T> parsed, const QString& canonical)
{
    FieldValue f;
    f.m_value = std::move(parsed);
    if (text != canonical)
        f.m_asArrived = text;
    return f;
}

} // namespace quorvex::domain
