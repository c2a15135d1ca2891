#pragma once

#include <QString>

#include <cstdint>

namespace quorvex {

// What a login may do, from the built-in maintenance login down to a failed attempt.
enum class ProfileLevel : std::uint8_t
{
    None = 0,         // a failed attempt
    OtherProfile = 1, // a user whose profile is none of the four below
    Tecnico = 2,      // profile "Técnico"
    Medico = 3,       // profile "Médico"; also the level before anyone logged in
    Admin = 4,        // profile "Admin", and the first-access administrator
    Master = 5,       // profile "Master"
    Maintenance = 6   // the built-in maintenance login "Master"
};

// Profile texts of the user table, compared exactly.
inline constexpr const char* kProfileMaster = "Master";
inline constexpr const char* kProfileAdmin = "Admin";
inline constexpr const char* kProfileMedico = "Médico";
inline constexpr const char* kProfileTecnico = "Técnico";

// The level a user of the table gets from the text of his profile ("medico" without its accent
// is any other profile).
ProfileLevel profileLevelFor(const QString& profile);

// The registry's controls a level sets at login: the users tab, "Editar  Exame" and
// "Excluir Exame".
struct RegistryRights
{
    bool usersTab = false;
    bool editExam = false;
    bool deleteExam = false;
};
RegistryRights registryRightsFor(ProfileLevel level);

// The exam grid rule, at every click of a patient or an exam: whether "Editar  Exame" is enabled
// for the exam whose reporting physician is `reportingPhysician`, for a user named `userName`. A
// physician edits exams not yet reported and his own; an unnamed profile only exams not yet
// reported; a Master every exam; everyone else none.
bool examEditAllowed(ProfileLevel level, const QString& reportingPhysician, const QString& userName);

} // namespace quorvex
