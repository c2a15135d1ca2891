#pragma once

#include "platform/serialport.h"

#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace quorvex {

// Records what is sent and opened; the test pushes received bytes with receive(). Paths in
// unopenable refuse to open. onSend runs after every command sent, so a test can answer it.
class FakeSerialPort : public SerialPort
{
public:
    using Command = std::array<std::uint8_t, 4>;

    bool open(const QString& path) override
    {
        close();
        m_path = path;
        opened.append(path);
        if (unopenable.contains(path))
            return false;
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString path() const override { return m_path; }
    void send(const std::uint8_t* bytes, std::size_t n) override
    {
        if (!m_open)
            return;
        sentBytes.insert(sentBytes.end(), bytes, bytes + n);
        if (n == 4)
            sent.push_back({bytes[0], bytes[1], bytes[2], bytes[3]});
        if (onSend)
            onSend(m_path, bytes, n);
    }
    void clearInput() override { ++inputClears; }
    void clearBuffers() override { ++bufferClears; }
    void setRts(bool on) override { rts = on; }
    void setDtr(bool on) override { dtr = on; }

    // Delivers bytes as the device would, while the port is open.
    void receive(const std::uint8_t* bytes, std::size_t n)
    {
        if (m_open)
            Q_EMIT received(bytes, n);
    }
    void receive(const std::vector<std::uint8_t>& bytes) { receive(bytes.data(), bytes.size()); }

    // Commands sent with the letter given (ESC letter parameter '0'): their parameter bytes.
    std::vector<int> parameters(char letter) const
    {
        std::vector<int> out;
        for (const Command& c : sent) {
            if (c[0] == 0x1B && c[1] == std::uint8_t(letter) && c[3] == 0x30)
                out.push_back(c[2]);
        }
        return out;
    }

    QStringList opened;
    QStringList unopenable;
    std::vector<Command> sent;
    std::vector<std::uint8_t> sentBytes;
    int inputClears = 0;
    int bufferClears = 0;
    bool rts = true;
    bool dtr = false;
    std::function<void(const QString& path, const std::uint8_t* bytes, std::size_t n)> onSend;

private:
    QString m_path;
    bool m_open = false;
};

} // namespace quorvex
