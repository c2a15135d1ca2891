#pragma once

#include "platform/columnkind.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quorvex {

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    // Characters of a Text column; longer texts are refused.
    int width = 0;
};

// One table of the database: its name, its counter key and its columns in table order. The
// tables themselves are made by the frozen migrations (src/storage/migrations); a test checks that
// a new database has exactly these columns.
struct TableDef
{
    QString name;
    QString key;
    std::vector<ColumnDef> columns;

    // -1 for a name that is not a column.
    int columnIndex(const QString& column) const;

    // "Cadastro" (patients), "Paciente" (exams, one row per exam) and "Usuarios" (users).
    static const TableDef& cadastro();
    static const TableDef& paciente();
    static const TableDef& usuarios();
};

// An SQL identifier in double quotes (both engines keep its case and accents).
QString quotedName(const QString& name);

} // namespace quorvex
