#pragma once

#include "measurement/measurementset.h"

namespace quorvex {

// How the standard formats name each interval, rate and axis result.
struct ResultCode
{
    const char* label; // the caption the clinic reads
    const char* unit;  // UCUM unit of the result's number
    const char* hl7;   // annotation code of the annotated ECG
};

inline constexpr PerInterval<ResultCode> kResultCodes = {{{
    {"P", "s", "MDC_ECG_TIME_PD_P"},
    {"PRi", "s", "MDC_ECG_TIME_PD_PR"},
    {"QRS", "s", "MDC_ECG_TIME_PD_QRS"},
    {"QT", "s", "MDC_ECG_TIME_PD_QT"},
    {"QTc", "s", "MDC_ECG_TIME_PD_QTc"},
    {"RR", "s", "MDC_ECG_TIME_PD_RR"},
    {"FC", "/min", "MDC_ECG_HEART_RATE"},
    {"SAP", "deg", "MDC_ECG_ANGLE_P_FRONT"},
    {"SAQRS", "deg", "MDC_ECG_ANGLE_QRS_FRONT"},
    {"SAT", "deg", "MDC_ECG_ANGLE_T_FRONT"},
}}};

} // namespace quorvex
