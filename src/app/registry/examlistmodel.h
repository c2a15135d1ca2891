#pragma once

#include "app/registry/pagedlistmodel.h"
#include "domain/id.h"
#include "storage/examrecords.h"

#include <optional>

namespace quorvex {

class ClinicStore;

// The exams' grid: the exams of one patient (the patient selected in the patients' grid) in number
// order, exams without a number where the engine puts them.
class ExamListModel : public PagedListModel<ExamRow>
{
public:
    ExamListModel(ClinicStore& store, std::span<const ListColumn<ExamRow>> columns, QObject* parent = nullptr)
        : PagedListModel<ExamRow>(columns, parent), m_store(store)
    {}

    const std::optional<domain::PatientId>& patient() const { return m_patient; }
    // The exams of `patient` (none: no exam is shown), read around the exam at `at` (from the first
    // without it); the index of that exam, -1 when it is not among them.
    ResultOf<int, StorageFailure> showExamsOf(std::optional<domain::PatientId> patient,
                                              const std::optional<RowKey>& at = std::nullopt);

protected:
    ResultOf<Page<ExamRow>, StorageFailure> read(const PageRequest& request) override;

private:
    ClinicStore& m_store;
    std::optional<domain::PatientId> m_patient;
};

} // namespace quorvex
