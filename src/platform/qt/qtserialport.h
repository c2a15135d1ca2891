#pragma once

#include "platform/serialport.h"

#include <QSerialPort>

#include <array>

namespace quorvex {

// SerialPort over QSerialPort. Received bytes are read into one buffer allocated with the port
// and handed on from the readyRead signal, on the thread that owns the port.
class QtSerialPort : public SerialPort
{
public:
    static constexpr int kBufferSize = 8192;

    QtSerialPort();
    ~QtSerialPort() override;

    bool open(const QString& path) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    QString path() const override { return m_path; }
    void send(const std::uint8_t* bytes, std::size_t n) override;
    void clearInput() override;
    void clearBuffers() override;
    void setRts(bool on) override;
    void setDtr(bool on) override;

private:
    void readAvailable();

    QSerialPort m_port;
    QString m_path;
    std::array<char, kBufferSize> m_buffer{};
};

} // namespace quorvex
