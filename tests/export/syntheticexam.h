#pragma once

#include "export/exportexam.h"
#include "export/exportformat.h"

#include <ostream>

namespace quorvex {

// An exam whose every lead is a distinct ramp over the whole converter range (-512..511 counts
// relative to the middle), so that a lead swapped, shifted or scaled shows at once.
struct SyntheticCase
{
    const char* name;
    int gainIndex;
    int frames;
    bool anonymous; // no name, identifier, exam number, birth date, sex or collection date
};

ExportExam syntheticExam(const SyntheticCase& c);
// How a failing case names itself.
void PrintTo(const SyntheticCase& c, std::ostream* os);
void PrintTo(ExportFormat format, std::ostream* os);

// The expected sample of lead k at i, in counts relative to the middle.
int syntheticSample(int k, int i);

} // namespace quorvex
