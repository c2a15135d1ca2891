#include "measurement/pointtable.h"
#include "storage/examfield.h"
#include "storage/tableschema.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvex {
namespace {

const TableDef& tableOf(ExamTable table)
{
    return table == ExamTable::Patients ? TableDef::cadastro() : TableDef::paciente();
}

// Every stored field has one column of its kind in its table, wide enough for everything the open
// exam holds in it, so a save is never refused for a text the exam accepted.
TEST(ExamFields, EveryStoredFieldHasAColumnWideEnoughForIt)
{
    int stored = 0;
    for (const ExamField& f : ExamField::all()) {
        if (f.table == ExamTable::None)
            continue;
        ++stored;
        const TableDef& table = tableOf(f.table);
        int found = 0;
        for (const ColumnDef& c : table.columns)
            found += c.name == f.columnName() ? 1 : 0;
        ASSERT_EQ(found, 1) << f.name;
        const ColumnDef& column = table.columns[std::size_t(table.columnIndex(f.columnName()))];
        EXPECT_EQ(column.kind, f.kind) << f.name;
        if (f.kind == ColumnKind::Text) {
            EXPECT_GE(column.width, f.capacity) << f.name;
        }
    }
    EXPECT_EQ(stored, 30); // all but the unit of the age and the body-mass index

    const TableDef& exams = TableDef::paciente();
    const auto expectColumn = [&](const char* name, ColumnKind kind, int width) {
        const int i = exams.columnIndex(QString::fromLatin1(name));
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(exams.columns[std::size_t(i)].kind, kind) << name;
        EXPECT_EQ(exams.columns[std::size_t(i)].width, width) << name;
    };
    for (const char* name : kIntervalColumns)
        expectColumn(name, ColumnKind::Text, ExamData::Cell::kCapacity);
    for (const char* name : kStColumns)
        expectColumn(name, ColumnKind::Text, ExamData::Cell::kCapacity);
    // Every named slot of the point table, and only those.
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot = 0; slot < PointTable::kSlots; ++slot) {
            const bool named = *PointTable::slotName(row, slot) != '\0';
            EXPECT_EQ(named, std::ranges::count(kStoredPointSlots, slot) == 1) << row << ' ' << slot;
            if (named)
                expectColumn(PointTable::slotName(row, slot), ColumnKind::Integer, 0);
        }
    }
}

} // namespace
} // namespace quorvex
