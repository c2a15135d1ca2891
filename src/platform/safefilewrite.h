#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

// Who may read a file written with writeFileSafely.
enum class FileAccess
{
    OwnerOnly, // patient data: created 0600 (the umask may only take more away)
    Shared     // created 0666 less the umask, as any new file
};

// Why writeFileSafely failed; the detail is the system's reason (see systemReasonText).
enum class FileWriteFailure
{
    CannotCreate,  // no new file can be made in the folder
    CannotWrite,   // the bytes could not all be written (no space left, the file-size limit...)
    CannotReplace, // the new file could not take the final name
};

// Writes a file as every writer of patient files must: the bytes go into a new file made beside the
// final name (never through a symbolic link, never into an existing file), which then replaces the
// final name. A symbolic link at the final name is replaced by the file, never followed, so a link
// planted in a shared folder cannot make the write land elsewhere; in a folder with the sticky bit,
// a link (or file) of another user at the final name is refused by the system. On any failure the
// new file is removed and an earlier file of that name stays as it was.
// A write beyond the file-size limit fails with its reason only where the program ignores SIGXFSZ
// (ignoreFileSizeSignal), as both programs do.
Result<FileWriteFailure> writeFileSafely(const QString& path, const QByteArray& bytes,
                                         FileAccess access = FileAccess::OwnerOnly);

// The reason a system error number gives, in Portuguese where the clinic's users meet it (a full
// disk, the file-size limit, a refused permission...), followed by the system's own words in
// parentheses; the system's words alone for the rest.
QString systemReasonText(int error);

// Makes a write that passes the process's file-size limit fail with EFBIG, which the writers report,
// instead of ending the process without a word (the default action of SIGXFSZ).
void ignoreFileSizeSignal();

} // namespace quorvex
