/*
 * Fills the exam grid with one patient's exams. showExamsOf records the patient and rereads the
 * run of rows around an exam, and read pages that patient's exams from the store, returning an
 * empty page when no patient is set.
 */
#include "app/registry/examlistmodel.h"

#include "storage/clinicstore.h"

namespace quorvex {

ResultOf<int, StorageFailure> ExamListModel::showExamsOf(std::optional<domain::PatientId> patient,
                                                         const std::optional<RowKey>& at)
{
    m_patient = patient;
    if (!m_patient) {
        clear();
        return -1;
    }
    return reloadAround(at);
}

ResultOf<Page<ExamRow>, StorageFailure> ExamListModel::read(const PageRequest& request)
{
    if (!m_patient)
        return Page<ExamRow>();
    return m_store.examsOf(*m_patient, request);
}

} // namespace quorvex
