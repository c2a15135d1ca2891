#include "app/registry/patientlistmodel.h"

#include "storage/clinicstore.h"

namespace quorvex {

ResultOf<Page<PatientRow>, StorageFailure> PatientListModel::read(const PageRequest& request)
{
    // Without a row to read from: from the first patient of all.
    return m_store.findPatients(QString(), request);
}

ResultOf<Page<PatientRow>, StorageFailure> PatientListModel::find(const QString& prefix, int count)
{
    return m_store.findPatients(prefix, PageRequest{std::nullopt, true, false, count});
}

ResultOf<std::optional<RowKey>, StorageFailure> PatientListModel::firstMatch(const QString& prefix)
{
    return m_store.firstPatientBeginningWith(prefix);
}

} // namespace quorvex
