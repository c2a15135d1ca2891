#pragma once

#include "capture/leadset.h"

#include <array>
#include <cstdint>

namespace quorvex {

// How the standard formats name each lead, in the lead order of the recording.
struct LeadCode
{
    const char* label;   // "I", "aVR", "V1": the name readers parse
    int mdcCode;         // ECG lead code, the same number in SCP-ECG and in MDC "2:n"
    const char* meaning; // "Lead I"
    const char* hl7;     // "MDC_ECG_LEAD_I"
};

inline constexpr PerLead<LeadCode> kLeadCodes = {{{
    {"I", 1, "Lead I", "MDC_ECG_LEAD_I"},
    {"II", 2, "Lead II", "MDC_ECG_LEAD_II"},
    {"III", 61, "Lead III", "MDC_ECG_LEAD_III"},
    {"aVR", 62, "Lead aVR", "MDC_ECG_LEAD_AVR"},
    {"aVL", 63, "Lead aVL", "MDC_ECG_LEAD_AVL"},
    {"aVF", 64, "Lead aVF", "MDC_ECG_LEAD_AVF"},
    {"V1", 3, "Lead V1", "MDC_ECG_LEAD_V1"},
    {"V2", 4, "Lead V2", "MDC_ECG_LEAD_V2"},
    {"V3", 5, "Lead V3", "MDC_ECG_LEAD_V3"},
    {"V4", 6, "Lead V4", "MDC_ECG_LEAD_V4"},
    {"V5", 7, "Lead V5", "MDC_ECG_LEAD_V5"},
    {"V6", 8, "Lead V6", "MDC_ECG_LEAD_V6"},
}}};

} // namespace quorvex
