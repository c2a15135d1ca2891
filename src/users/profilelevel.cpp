/*
 * Maps a user's profile text to a login level and, from the level, decides the registry's rights
 * and whether an exam may be edited. Texts are compared exactly, so any other spelling becomes
 * OtherProfile.
 */
#include "users/profilelevel.h"

namespace quorvex {

ProfileLevel profileLevelFor(const QString& profile)
{
    if (profile == QString::fromUtf8(kProfileMaster))
        return ProfileLevel::Master;
    if (profile == QString::fromUtf8(kProfileAdmin))
        return ProfileLevel::Admin;
    if (profile == QString::fromUtf8(kProfileMedico))
        return ProfileLevel::Medico;
    if (profile == QString::fromUtf8(kProfileTecnico))
        return ProfileLevel::Tecnico;
    return ProfileLevel::OtherProfile;
}

RegistryRights registryRightsFor(ProfileLevel level)
{
    // Tecnico, OtherProfile and None fall through to all rights off; Medico may edit exams but has
    // neither the users tab nor deletion.
    switch (level) {
    case ProfileLevel::Maintenance:
    case ProfileLevel::Master:
    case ProfileLevel::Admin:
        return {true, true, true};
    case ProfileLevel::Medico:
        return {false, true, false};
    case ProfileLevel::Tecnico:
    case ProfileLevel::OtherProfile:
    case ProfileLevel::None:
        break;
    }
    return {};
}

bool examEditAllowed(ProfileLevel level, const QString& reportingPhysician, const QString& userName)
{
    // A reporting physician of zero or one character counts as not reported: both "" and "-"
    // qualify.
    const bool notReported = reportingPhysician.size() <= 1;
    switch (level) {
    case ProfileLevel::Medico:
        return notReported || reportingPhysician == userName;
    case ProfileLevel::OtherProfile:
        return notReported;
    case ProfileLevel::Master:
        return true;
    // Tecnico, Admin, Maintenance and None all get false here.
    default:
        return false;
    }
}

} // namespace quorvex
