#include "platform/qt/qtserialport.h"

namespace quorvex {

QtSerialPort::QtSerialPort()
{
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialPort::readAvailable);
    // Errors are suppressed: a port that fails stays silent and the link supervision moves on.
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError)
            m_port.clearError();
    });
}

QtSerialPort::~QtSerialPort()
{
    close();
}

bool QtSerialPort::open(const QString& path)
{
    if (m_port.isOpen())
        m_port.close();
    m_path = path;
    m_port.setPortName(path);
    m_port.setReadBufferSize(kBufferSize);
    if (!m_port.open(QIODevice::ReadWrite))
        return false;
    m_port.setBaudRate(QSerialPort::Baud57600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void QtSerialPort::close()
{
    if (m_port.isOpen())
        m_port.close();
}

void QtSerialPort::send(const std::uint8_t* bytes, std::size_t n)
{
    if (!m_port.isOpen() || n == 0)
        return;
    m_port.write(reinterpret_cast<const char*>(bytes), qint64(n));
}

void QtSerialPort::clearInput()
{
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
}

void QtSerialPort::clearBuffers()
{
    if (m_port.isOpen())
        m_port.clear(QSerialPort::AllDirections);
}

void QtSerialPort::setRts(bool on)
{
    if (m_port.isOpen())
        m_port.setRequestToSend(on);
}

void QtSerialPort::setDtr(bool on)
{
    if (m_port.isOpen())
        m_port.setDataTerminalReady(on);
}

void QtSerialPort::readAvailable()
{
    for (;;) {
        const qint64 n = m_port.read(m_buffer.data(), kBufferSize);
        if (n <= 0)
            return;
        Q_EMIT received(reinterpret_cast<const std::uint8_t*>(m_buffer.data()), std::size_t(n));
    }
}

} // namespace quorvex
