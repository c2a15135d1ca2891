#pragma once

#include "app/registry/pagedlistmodel.h"
#include "storage/patientrecords.h"

namespace quorvex {

class ClinicStore;

// The patients' grid: the clinic's patients in name order, searched by the beginning of a name.
class PatientListModel : public NamedListModel<PatientRow>
{
public:
    PatientListModel(ClinicStore& store, std::span<const ListColumn<PatientRow>> columns,
                     QObject* parent = nullptr)
        : NamedListModel<PatientRow>(columns, parent), m_store(store)
    {}

protected:
    ResultOf<Page<PatientRow>, StorageFailure> read(const PageRequest& request) override;
    ResultOf<Page<PatientRow>, StorageFailure> find(const QString& prefix, int count) override;
    ResultOf<std::optional<RowKey>, StorageFailure> firstMatch(const QString& prefix) override;

private:
    ClinicStore& m_store;
};

} // namespace quorvex
