#pragma once

#include <QString>

namespace quorvex {

// A text field with a fixed capacity in characters: a longer text is cut to the capacity when it
// is copied in, so no field of the open exam ever holds more than its column or file can take.
template <int Capacity>
class BoundedText
{
public:
    static constexpr int kCapacity = Capacity;

    BoundedText() = default;
    BoundedText(const QString& text) : m_text(text.left(Capacity)) {}
    BoundedText& operator=(const QString& text)
    {
        m_text = text.left(Capacity);
        return *this;
    }

    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    int size() const { return int(m_text.size()); }
    void clear() { m_text.clear(); }
    bool operator==(const BoundedText&) const = default;

private:
    QString m_text;
};

} // namespace quorvex
