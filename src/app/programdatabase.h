#pragma once

#include <memory>

class QString;

namespace quorvex {

class DataModule;
class MessageSink;

// The clinic's database as the program's settings file names it (section Database): the embedded
// SQLite file in the user's data folder, created with its tables on the first start, or the
// PostgreSQL server of a clinic with several workstations. Null when it cannot be used; the user
// is told why, and also of anything the stored data needs a look at.
std::unique_ptr<DataModule> openProgramDatabase(const QString& settingsPath, MessageSink& messages);

} // namespace quorvex
