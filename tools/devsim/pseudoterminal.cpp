#include "pseudoterminal.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace quorvex {

namespace {
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

PseudoTerminal::~PseudoTerminal()
{
    removeLink();
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(QString& error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        error = systemError("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(m_master);
    if (!name) {
        error = systemError("ptsname");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        error = systemError("open slave");
        return false;
    }
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0) {
        error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    if (::tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        error = systemError("tcsetattr");
        return false;
    }
    // Frames go out without waiting: a program that does not read loses them, as on a real port.
    const int flags = ::fcntl(m_master, F_GETFL);
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = systemError("fcntl");
        return false;
    }
    return true;
}

bool PseudoTerminal::link(const QString& path, QString& error)
{
    const QByteArray target = QFile::encodeName(m_slavePath);
    const QByteArray where = QFile::encodeName(path);
    struct stat st
    {};
    if (::lstat(where.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = QStringLiteral("%1 exists and is not a symbolic link; not replaced").arg(path);
            return false;
        }
        if (::unlink(where.constData()) != 0) {
            error = systemError("unlink");
            return false;
        }
    }
    if (::symlink(target.constData(), where.constData()) != 0) {
        error = systemError("symlink");
        return false;
    }
    m_linkPath = path;
    return true;
}

void PseudoTerminal::removeLink()
{
    if (m_linkPath.isEmpty())
        return;
    const QByteArray where = QFile::encodeName(m_linkPath);
    char buffer[4096];
    const ssize_t n = ::readlink(where.constData(), buffer, sizeof buffer - 1);
    // Another simulator may have taken the link over since; leave it to that one.
    if (n > 0 && QByteArray(buffer, n) == QFile::encodeName(m_slavePath))
        ::unlink(where.constData());
    m_linkPath.clear();
}

} // namespace quorvex
