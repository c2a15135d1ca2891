#pragma once

#include "storage/storagefailure.h"

namespace quorvex {

class Database;

// The running counter the exam numbers come from. On one workstation it is the settings' own
// (key `Exames`); when the workstations share a database server, the server gives the numbers, so
// that two workstations never give the same one. The settings keep the last number given either
// way.
class ExamCounter
{
public:
    // The database gives the numbers: a server that several workstations share.
    static bool givenBy(const Database& db);
    // The counter of a new exam after `lastGiven` (the settings' counter): from the server when it
    // gives the numbers, never below lastGiven + 1, so that a workstation's numbers never go back;
    // else lastGiven + 1.
    [[nodiscard]] static ResultOf<int, StorageFailure> next(Database& db, int lastGiven);
};

} // namespace quorvex
