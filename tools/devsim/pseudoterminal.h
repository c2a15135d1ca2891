#pragma once

#include <QString>

namespace quorvex {

// The terminal the simulated device sits behind: the program opens the slave side as its serial
// port, the simulator reads and writes the master side.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pair in raw mode (bytes pass unchanged, no echo). False with a message on failure.
    bool open(QString& error);
    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

    // Makes path a symbolic link to the slave side; an existing link there is replaced, anything
    // else is left alone and refused.
    bool link(const QString& path, QString& error);
    // Removes the link made by link() if it still points to this terminal.
    void removeLink();

private:
    int m_master = -1;
    // Kept open so the master side does not hang up while the program has the port closed.
    int m_slave = -1;
    QString m_slavePath;
    QString m_linkPath;
};

} // namespace quorvex
