#pragma once

#include "fakes/fakemessagesink.h"
#include "storage/databasefixture.h"
#include "storage/datamodule.h"
#include "users/passwordhash.h"
#include "users/sessionstate.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvex {

// A hash of each test password, made once per run: a hash takes a tenth of a second on purpose.
inline QByteArray hashOf(const QString& password)
{
    static std::map<QString, QByteArray> made;
    auto it = made.find(password);
    if (it == made.end())
        it = made.emplace(password, PasswordHash::hash(password)).first;
    return it->second;
}

// One database per test with its user table, a session and the messages shown.
class UsersFixture : public DatabaseFixture
{
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module = openModule(&m_failing);
        ASSERT_TRUE(m_module);
    }

    // A user row as a registration stores it; its "Registro".
    qint64 addUser(const QString& name, const QString& profile, const QString& login, const QString& password,
                   const QString& crm = {})
    {
        return addUserWithHash(name, profile, login, hashOf(password), crm);
    }
    qint64 addUserWithHash(const QString& name, const QString& profile, const QString& login,
                           const QByteArray& hash, const QString& crm = {})
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("INSERT INTO \"Usuarios\" (\"Nome\", \"Perfil\", \"Login\", \"Senha\", \"CRM\") "
                           "VALUES (?, ?, ?, ?, ?) RETURNING \"Registro\""),
            {name, profile, login, QString::fromLatin1(hash),
             crm.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(crm)});
        EXPECT_TRUE(r.ok) << m_module->database().lastError().toStdString();
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0).toLongLong() : -1;
    }
    QVariant userColumn(qint64 registro, const char* column)
    {
        const SqlResult r =
            m_module->database().exec(QStringLiteral("SELECT \"%1\" FROM \"Usuarios\" WHERE \"Registro\" = ?")
                                          .arg(QLatin1String(column)),
                                      {registro});
        return r.ok && !r.rows.isEmpty() ? r.rows.first().value(0) : QVariant();
    }
    qint64 count(const char* table)
    {
        const SqlResult r = m_module->database().exec(
            QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)));
        return r.ok ? r.rows.first().value(0).toLongLong() : -1;
    }

    std::unique_ptr<DataModule> m_module;
    FailingDatabase* m_failing = nullptr;
    SessionState m_session;
    FakeMessageSink m_messages;
};

} // namespace quorvex
