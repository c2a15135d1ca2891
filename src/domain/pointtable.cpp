#include "domain/pointtable.h"

namespace quorvex::domain {

const char* PointTable::slotName(Row row, int slot)
{
    struct Names
    {
        int slot;
        const char* x;
        const char* y;
    };
    static constexpr Names kNames[] = {
        {0, "Ponto0", "PontoY0"},
        {1, "Ponto1", "PontoY1"},
        {2, "Ponto2", "PontoY2"},
        {3, "Ponto3", "PontoY3"},
        {4, "Ponto4", "PontoY4"},
        {5, "Ponto5", "PontoY5"},
        {6, "Ponto6", "PontoY6"},
        {7, "Ponto7", "PontoY7"},
        {8, "Ponto8", "PontoY8"},
        {9, "LinhaBaseXJ", "LinhaBaseJ"},
        {10, "LinhaBaseXD1", "LinhaBaseD1"},
        {11, "LinhaBaseXaVF", "LinhaBaseaVF"},
        {12, "PontoJ", "PontoXJ"},
        {20, "MaxPD1", "MaxPaVF"},
        {21, "MinPD1", "MinPaVF"},
        {22, "MaxRD1", "MaxRaVF"},
        {23, "MinRD1", "MinRaVF"},
        {24, "MaxTD1", "MaxTaVF"},
        {25, "MinTD1", "MinTaVF"},
    };
    for (const Names& n : kNames) {
        if (n.slot == slot)
            return row == X ? n.x : n.y;
    }
    return "";
}

} // namespace quorvex::domain
