#pragma once

#include <QString>

namespace quorvex {

// Who is logged in, as the patient window and the main window's exam buttons need it: whether
// anyone is, the profile level (6 the built-in maintenance login, 5 "Master", 4 "Admin",
// 3 "Médico", 2 "Técnico", 1 any other profile, 0 none; 3 before the first login), and the
// user's name and CRM, which sign a report.
struct LoggedInUser
{
    bool loggedIn = false;
    int profileLevel = 3;
    QString name;
    QString crm;
};

} // namespace quorvex
