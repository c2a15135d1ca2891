#pragma once

#include <functional>

namespace quorvex {

// What the main window's one-shot timers open, and what its close asks of the other windows. The
// program entry fills it in; an empty entry does nothing.
struct WindowSequence
{
    // `tmLogin`: the login window, modally.
    std::function<void()> showLogin;
    // `tmpAbrePaciente`: the patient registry, modally.
    std::function<void()> showPatientRegistry;
    // `tmpAbreForm2`: the patient data and report window, modally.
    std::function<void()> showPatientWindow;
    // Shut-down: pending edits of the user and exam tables are posted and both are closed.
    std::function<void()> closeTables;
};

} // namespace quorvex
