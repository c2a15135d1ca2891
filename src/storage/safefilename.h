#pragma once

#include <QString>

namespace quorvex {

// A file name built from typed text (a patient's name, an exam number) that stays in the folder
// it is put in and that every desktop system accepts: folder separators, "..", control
// characters and the characters <>:"|?* become "_", a leading dot too (no hidden file), trailing
// dots and blanks go, a reserved device name (CON, NUL, COM1...) gets a leading "_", and the name
// is kept within 200 bytes. A text that leaves nothing gives "sem nome".
QString safeFileName(const QString& text);

} // namespace quorvex
