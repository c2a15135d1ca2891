#include "commandline.h"
#include "commands.h"
#include "users/passwordhash.h"

#include <string>
#include <termios.h>
#include <unistd.h>

namespace quorvex::cli {

namespace {

// The first line of standard input, without its line end; false at the end of the input. On a
// terminal the typed characters are not shown.
bool readPassword(std::string& line)
{
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    line.clear();
    bool any = false;
    int c;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    return any;
}

} // namespace

// Reads a password from standard input and prints its salted hash, the value for a password
// setting (the maintenance login's Manutencao, PrimeiroAcesso, Engenharia) in the administrator's
// settings file.
int hashPasswordCommand(CommandLine& commandLine)
{
    if (!commandLine.parse(0, 0))
        return commandLine.exitStatus();
    std::string line;
    if (!readPassword(line) || line.empty()) {
        printError(QStringLiteral("no password given: type it as the first line of standard input"));
        return 1;
    }
    const QByteArray hash = PasswordHash::hash(QString::fromUtf8(line.data(), qsizetype(line.size())));
    line.assign(line.size(), '\0');
    if (hash.isEmpty()) {
        printError(QStringLiteral("the password could not be hashed"));
        return 1;
    }
    printOut(hash + '\n');
    return 0;
}

} // namespace quorvex::cli
