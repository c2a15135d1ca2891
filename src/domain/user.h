#pragma once

#include "domain/cpf.h"
#include "domain/fieldvalue.h"
#include "domain/id.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace quorvex::domain {

// The profile of a user, which sets what he may do. The profile list offers "Médico" and
// "Operador"; "Master" is the first user's, "Admin" the first access's; any other text a stored
// row holds is kept as Other with its text.
enum class Profile
{
    Master,
    Admin,
    Medico,
    Tecnico,
    Operador,
    Other
};

// One user of the program: one row of the users' table.
struct User
{
    UserId id;
    QString name;
    Profile profile = Profile::Other;
    QString otherProfile; // the profile's text when it is Other
    FieldValue<QDate> birthDate;
    FieldValue<Cpf> cpf;
    QString crm;
    QString phone;
    QString login;
    QString email;
    QString notes;
    QByteArray passwordHash;

    bool operator==(const User&) const = default;
};

} // namespace quorvex::domain
