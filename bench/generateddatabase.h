#pragma once

// The database with a clinic's worth of rows: 100 000 patients and 1 000 000 exams, on SQLite and
// (when QUORVEX_TEST_PG_HOST/PORT/USER/DB name a server, e.g. after sourcing
// scripts/services/postgres.sh) on PostgreSQL. The generated exam rows carry clinical texts and
// measured values but no recording. The SQLite file is generated once and kept in
// /tmp/quorvex-bench/ (or $QUORVEX_BENCH_DIR; the PostgreSQL rows in schema quorvex_bench) for
// later runs.

#include "platform/databasesettings.h"
#include "storage/datamodule.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace quorvex {

class Database;

namespace bench {

constexpr int kPatients = 100000;
constexpr int kExamsPerPatient = 10;

struct Engine
{
    const char* name;
    DatabaseSettings settings;
};

// SQLite always; PostgreSQL when the environment names a server.
std::vector<Engine> engines();
// Runs a statement; false (the error printed) when it fails.
bool run(Database& db, const QString& sql, const QVariantList& values = {});
// The engine's database with the generated rows, made on the first call; null (the reason printed)
// when it cannot be opened or filled.
std::unique_ptr<DataModule> openGenerated(const Engine& engine);

} // namespace bench
} // namespace quorvex
