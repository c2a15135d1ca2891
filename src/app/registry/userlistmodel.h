/*
 * Supplies the users' grid from UserRecords. The base model asks for a page of rows, the first
 * match of a typed prefix, or a limited run of rows from that prefix. Each override hands the call
 * to the store and returns its result, failures included.
 */
#pragma once

#include "app/registry/pagedlistmodel.h"
#include "storage/userrecords.h"

namespace quorvex {

// The users' grid: the clinic's users in name order, searched by the beginning of a name.
class UserListModel : public NamedListModel<UserRow>
{
public:
    UserListModel(UserRecords& users, std::span<const ListColumn<UserRow>> columns, QObject* parent = nullptr)
        : NamedListModel<UserRow>(columns, parent), m_users(users)
    {}

protected:
    ResultOf<Page<UserRow>, StorageFailure> read(const PageRequest& request) override
    {
        // Full paging reads pass an empty prefix and forward the base model's request unchanged.
        return m_users.findUsers(QString(), request);
    }
    ResultOf<std::optional<RowKey>, StorageFailure> firstMatch(const QString& prefix) override
    {
        return m_users.firstUserBeginningWith(prefix);
    }
    ResultOf<Page<UserRow>, StorageFailure> find(const QString& prefix, int count) override
    {
        // Only the row count comes from the caller; the other request fields are fixed here.
        return m_users.findUsers(prefix, PageRequest{std::nullopt, true, false, count});
    }

private:
    UserRecords& m_users;
};

} // namespace quorvex
