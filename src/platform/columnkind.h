#pragma once

namespace quorvex {

// How a column keeps its values. Dates and times are read and written as the texts the clinic
// reads ("dd/MM/yyyy"; a time reads back as "hh:mm"); an empty text stores null.
enum class ColumnKind
{
    Counter,
    Integer,
    Text,
    Memo,
    Date,
    Time,
    Bytes
};

} // namespace quorvex
