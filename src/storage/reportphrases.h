#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace quorvex {

// The standard diagnostic phrases a physician ticks to write a report, and how the report text
// follows the ticks. The phrases are data: they are kept in reportphrases.json, exactly as the
// checklist shows them (some end in a blank, one has two blanks), and compiled into the program.
class ReportPhrases
{
public:
    static constexpr int kCount = 248;
    // What follows each phrase in the report text: a carriage return and a line feed.
    static constexpr const char* kLineEnd = "\r\n";

    // Every phrase, in checklist order; empty only if the program was built without its data.
    static const QStringList& all();

    // A phrase ticked: its line follows whatever the report holds, hand-typed text included.
    static QString afterTicking(const QString& report, const QString& phrase);
    // A phrase unticked: the report is written again from the ticked phrases alone, in checklist
    // order; text typed by hand is lost. `ticked` holds one flag per phrase of all().
    static QString rebuilt(std::span<const bool> ticked);
    // The phrases a stored report was written with: those standing on a line of their own (the
    // trailing blanks of a line do not count, as the stored report loses those at its end).
    static std::array<bool, kCount> tickedIn(const QString& report);
};

} // namespace quorvex
