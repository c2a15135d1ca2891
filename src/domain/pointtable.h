#pragma once

#include <array>
#include <cstdint>

namespace quorvex::domain {

// The points the operator marked: 2 rows of 50 signed slots. Row X (0) holds horizontal values
// (sample indexes), row Y (1) vertical values (y of the measurement image, pixels downwards).
// The slots are named after the exam table's fields, which keep those names in storage.
// measurement/pointtable.h holds the same table for the code that has not moved to these values.
struct PointTable
{
    static constexpr int kRows = 2;
    static constexpr int kSlots = 50;
    enum Row
    {
        X = 0,
        Y = 1
    };

    // Slot indexes; a comment gives the name of the slot in row X / row Y.
    enum Slot : int
    {
        PStart = 0,       // Ponto0 / PontoY0
        PEnd = 1,         // Ponto1 / PontoY1
        QrsStart = 2,     // Ponto2 / PontoY2
        QrsEnd = 3,       // Ponto3 / PontoY3 (end of S)
        TEnd = 4,         // Ponto4 / PontoY4
        R1 = 5,           // Ponto5 / PontoY5
        R2 = 6,           // Ponto6 / PontoY6
        R3 = 7,           // Ponto7 / PontoY7
        TStart = 8,       // Ponto8 / PontoY8
        StBaseline = 9,   // LinhaBaseXJ / LinhaBaseJ
        BaselineD1 = 10,  // LinhaBaseXD1 / LinhaBaseD1
        BaselineAvf = 11, // LinhaBaseXaVF / LinhaBaseaVF
        JPoint = 12,      // PontoJ (y of J + 20, in row X) / PontoXJ (x of the J click, in row Y)
        PMax = 20,        // MaxPD1 / MaxPaVF
        PMin = 21,        // MinPD1 / MinPaVF
        RMax = 22,        // MaxRD1 / MaxRaVF
        RMin = 23,        // MinRD1 / MinRaVF
        TMax = 24,        // MaxTD1 / MaxTaVF
        TMin = 25,        // MinTD1 / MinTaVF
    };

    std::array<std::array<std::int32_t, kSlots>, kRows> v{};

    std::int32_t& x(int slot) { return v[X][slot]; }
    std::int32_t x(int slot) const { return v[X][slot]; }
    std::int32_t& y(int slot) { return v[Y][slot]; }
    std::int32_t y(int slot) const { return v[Y][slot]; }

    void clear() { v = {}; }
    bool operator==(const PointTable&) const = default;

    // The stored field name of a slot, for example slotName(X, 9) is "LinhaBaseXJ"; empty for a
    // slot without a name.
    static const char* slotName(Row row, int slot);
};

} // namespace quorvex::domain
