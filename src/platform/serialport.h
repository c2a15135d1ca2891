#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace quorvex {

// The serial port that talks to the acquisition device: 57600 baud, 8 data bits, no parity, one
// stop bit. Received bytes are delivered on the user-interface thread, in blocks as they arrive.
// Errors of the port are never reported: a port that fails simply stays silent.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // Opens the device at the path; false when it cannot be opened (the port stays closed).
    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The path the port was last opened on.
    virtual QString path() const = 0;
    // Nothing is sent while the port is closed.
    virtual void send(const std::uint8_t* bytes, std::size_t n) = 0;
    // Drops received bytes not yet delivered.
    virtual void clearInput() = 0;
    // Drops pending input and output.
    virtual void clearBuffers() = 0;
    virtual void setRts(bool on) = 0;
    virtual void setDtr(bool on) = 0;

Q_SIGNALS:
    // A block of received bytes, valid during the call only.
    void received(const std::uint8_t* bytes, std::size_t n);
};

} // namespace quorvex
