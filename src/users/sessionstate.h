#pragma once

#include "users/profilelevel.h"

#include <QString>

#include <cstdint>

namespace quorvex {

// Who is logged in: one instance, held by the main window for the whole run.
struct SessionState
{
    // A login succeeded and no logout followed.
    bool loggedIn = false;
    // Medico until someone logs in; None after a failed attempt.
    ProfileLevel profileLevel = ProfileLevel::Medico;
    // "Registro" of the logged-in user; -1 for a login that is not a user of the table (the
    // first-access administrator, the maintenance login), a failed attempt or a database error.
    std::int32_t userRegistration = -1;
    // The logged-in user's name and CRM, as the registry and the patient window sign with them.
    QString userName;
    QString userCrm;
    // The profile text of the user's row, as the login window shows it.
    QString profileText;
};

} // namespace quorvex
