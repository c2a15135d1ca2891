/*
 * Checks that the domain field table, which holds no window controls, agrees field by field and in
 * every ordering with the storage ExamField table. Fields are matched by casting one id to the
 * other, so both enums must share their numbering. The remaining tests check that the domain
 * lookup by id is consistent and that point-table slot names match the measurement table's names.
 */
#include "domain/examfields.h"
#include "domain/pointtable.h"
#include "measurement/pointtable.h"
#include "storage/examfield.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorvex::domain {
namespace {

// Maps the storage row source to the domain one: a control becomes a typed value, and a trimmed
// control becomes a typed value that is trimmed.
RowSource rowSourceOf(quorvex::RowSource source)
{
    switch (source) {
    case quorvex::RowSource::Control:
        return RowSource::Typed;
    case quorvex::RowSource::ControlTrimmed:
        return RowSource::TypedTrimmed;
    case quorvex::RowSource::Exam:
        return RowSource::Exam;
    case quorvex::RowSource::Now:
        return RowSource::Now;
    }
    // Reached only for a value outside the enum's listed cases.
    return RowSource::Exam;
}

// Compares two C strings where either may be null; two nulls are equal, and a null is never equal
// to a text.
bool sameText(const char* a, const char* b)
{
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

// The table without the windows' controls says of every field what the storage table says.
TEST(ExamFields, AgreeWithTheStorageTable)
{
    // The sizes must match before the loop, so that the loop over the domain table also covers
    // every storage entry.
    ASSERT_EQ(ExamField::all().size(), quorvex::ExamField::all().size());
    for (const ExamField& f : ExamField::all()) {
        const quorvex::ExamField& old = quorvex::ExamField::of(quorvex::ExamFieldId(int(f.id)));
        SCOPED_TRACE(f.name);
        EXPECT_STREQ(f.name, old.name);
        EXPECT_EQ(f.capacity, old.capacity);
        EXPECT_EQ(int(f.table), int(old.table));
        EXPECT_TRUE(sameText(f.column, old.column));
        EXPECT_EQ(f.columnWidth, old.columnWidth);
        EXPECT_EQ(f.filePosition, old.filePosition);
        EXPECT_TRUE(sameText(f.fileSection, old.fileSection));
        EXPECT_EQ(f.trimmedInFile, old.trimmedInFile);
        EXPECT_EQ(f.rowSource, rowSourceOf(old.rowSource));
        EXPECT_EQ(f.report, old.report);
        EXPECT_EQ(f.trimmedFromRow, old.trimmedFromRow);
        EXPECT_EQ(f.collectionStamp, old.collectionStamp);
        EXPECT_EQ(f.identifies, old.identifies);
        EXPECT_EQ(f.measure, old.measure);
        // The domain table keeps only whether a field is registered; the storage table shows this
        // as a non-null registration control.
        EXPECT_EQ(f.registered, old.registrationControl != nullptr);
        // Each of the domain's four kinds is compared with the storage representation it stands
        // for: a byte pointer, or one of the column kinds.
        EXPECT_EQ(f.kind == FieldKind::Byte, old.byte != nullptr);
        EXPECT_EQ(f.kind == FieldKind::Memo, old.kind == ColumnKind::Memo);
        EXPECT_EQ(f.kind == FieldKind::Date, old.kind == ColumnKind::Date);
        EXPECT_EQ(f.kind == FieldKind::Time, old.kind == ColumnKind::Time);
    }
    // Compares two field lists by id, position by position, so that both the contents and the
    // order must match.
    const auto sameOrder = [](std::span<const ExamField* const> now,
                              std::span<const quorvex::ExamField* const> old) {
        ASSERT_EQ(now.size(), old.size());
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(int(now[i]->id), int(old[i]->id)) << i;
    };
    sameOrder(ExamField::fileFields(), quorvex::ExamField::fileFields());
    sameOrder(ExamField::fileSections(), quorvex::ExamField::fileSections());
    // The None table is included, so the fields stored in no table must match as well.
    for (const ExamTable t : {ExamTable::None, ExamTable::Exams, ExamTable::Patients})
        sameOrder(ExamField::storedIn(t), quorvex::ExamField::storedIn(quorvex::ExamTable(int(t))));
}

TEST(ExamFields, EveryFieldIsFoundByItsId)
{
    // Every id below kExamFieldCount must resolve to the entry carrying that id.
    for (int i = 0; i < kExamFieldCount; ++i)
        EXPECT_EQ(ExamField::of(ExamFieldId(i)).id, ExamFieldId(i));
}

TEST(PointTable, SlotNamesAreTheStoredOnes)
{
    // The cast of row relies on both PointTable row enums sharing their values.
    for (const auto row : {PointTable::X, PointTable::Y}) {
        for (int slot = 0; slot < PointTable::kSlots; ++slot)
            EXPECT_STREQ(PointTable::slotName(row, slot),
                         quorvex::PointTable::slotName(quorvex::PointTable::Row(row), slot))
                << row << " " << slot;
    }
}

} // namespace
} // namespace quorvex::domain
