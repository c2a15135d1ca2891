#pragma once

#include "report/reportlayout.h"

#include <QPointF>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace quorvex::testing {

// Texts of the sample exam's page: the first word printed, its face and size, and the top-left
// corner of the text in page millimetres (inside the margins).
struct PageLabel
{
    ReportVariant variant;
    const char* word;
    PageFace face;
    qreal points;
    QPointF at;
};

inline void PrintTo(const PageLabel& l, std::ostream* os)
{
    *os << int(l.variant) << " " << l.word;
}

inline std::string labelName(const PageLabel& l)
{
    static const char* const variants[] = {"LandscapeAmplitudes", "PortraitAmplitudes", "LandscapePlain",
                                           "PortraitPlain"};
    std::string name = std::string(variants[int(l.variant)]) + "_";
    for (const char* c = l.word; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name + "_" + std::to_string(int(l.at.x())) + "_" + std::to_string(int(l.at.y()));
}

inline std::vector<PageLabel> samplePageLabels()
{
    using V = ReportVariant;
    constexpr PageFace S = PageFace::Sans;
    constexpr PageFace M = PageFace::Mono;
    std::vector<PageLabel> labels;
    // Texts placed alike on the landscape pages, and alike on the portrait pages.
    for (V v : {V::LandscapeWithAmplitudes, V::LandscapePlain}) {
        labels.insert(labels.end(), {{v, "Exame:", M, 16, {1, 0}},
                                     {v, "Medico", S, 10, {116, 0}},
                                     {v, "Nome", S, 10, {1, 7}},
                                     {v, "Sexo", M, 10, {1, 12}},
                                     {v, "Idade", M, 10, {52, 12}},
                                     {v, "Peso", M, 10, {1, 16}},
                                     {v, "IMC", M, 10, {1, 24}},
                                     {v, "PA", M, 10, {1, 32}},
                                     {v, "Colesterol", M, 10, {52, 32}},
                                     {v, "Triglicérides", M, 10, {52, 16}},
                                     {v, "Dados", S, 10, {116, 5}},
                                     {v, "Hipertensão", S, 8, {116, 9}},
                                     {v, "Palpitações", S, 8, {116, 12}},
                                     {v, "Medicação:", S, 10, {116, 28}},
                                     {v, "Losartana", S, 10, {116, 32}},
                                     {v, "Med.Resp.:", S, 10, {201, 185}},
                                     {v, "CRM:", S, 12, {201, 190}},
                                     {v, "Quorvex", S, 6, {235, 199}},
                                     {v, "Impresso", S, 6, {190, 199}},
                                     {v, "10:02:33", S, 6, {260, 193}},
                                     {v, "Coleta", S, 6, {255, 153}},
                                     {v, "Hora", S, 6, {255, 156}},
                                     {v, "aVR", M, 10, {71, v == V::LandscapePlain ? 50.0 : 60.0}},
                                     {v, "V6", M, 10, {211, v == V::LandscapePlain ? 110.0 : 120.0}}});
    }
    for (V v : {V::PortraitWithAmplitudes, V::PortraitPlain}) {
        labels.insert(labels.end(), {{v, "Exame:", M, 16, {1, 0}},
                                     {v, "Med.", M, 10, {68, 2}},
                                     {v, "Nome", S, 10, {1, 8}},
                                     {v, "Sexo", S, 10, {1, 14}},
                                     {v, "Idade:", S, 10, {40, 14}},
                                     {v, "Altura", M, 10, {1, 25}},
                                     {v, "PA", M, 10, {45, 21}},
                                     {v, "C.", M, 10, {147, 21}},
                                     {v, "Glicemia", M, 10, {87, 25}},
                                     {v, "Med.Resp.:", S, 10, {125, 270}},
                                     {v, "CRM:", S, 10, {125, 275}},
                                     {v, "Quorvex", S, 6, {165, 280}},
                                     {v, "Impresso", S, 6, {125, 280}},
                                     {v, "14/03/2025", S, 6, {185, 274}},
                                     {v, "10:02:33", S, 6, {185, 277}}});
    }
    // Where the variants differ.
    labels.insert(labels.end(), {{V::LandscapeWithAmplitudes, "PRi", M, 10, {215, 43}},
                                 {V::LandscapeWithAmplitudes, "SAQRS=", M, 10, {250, 43}},
                                 {V::LandscapeWithAmplitudes, "Ganho", S, 6, {230, 156}},
                                 {V::LandscapeWithAmplitudes, "25", S, 6, {219, 156}},
                                 {V::LandscapeWithAmplitudes, "Laudo:", S, 10, {1, 180.5}},
                                 {V::LandscapeWithAmplitudes, "Frequência", S, 10, {15, 184.7}},
                                 {V::LandscapeWithAmplitudes, "Desn.ST(mm)", M, 10, {1, 55}},
                                 {V::LandscapeWithAmplitudes, "aVF", M, 10, {34 + 15 * 5, 37}},
                                 {V::LandscapeWithAmplitudes, "D2", M, 10, {1, 150}},
                                 {V::LandscapePlain, "PRi", M, 10, {1, 41}},
                                 {V::LandscapePlain, "QTc", M, 10, {60, 45}},
                                 {V::LandscapePlain, "SAQRS=", M, 10, {120, 41}},
                                 {V::LandscapePlain, "FC", M, 10, {180, 37}},
                                 {V::LandscapePlain, "Ganho", S, 6, {230, 153}},
                                 {V::LandscapePlain, "25", S, 6, {219, 153}},
                                 {V::LandscapePlain, "Laudo:", S, 10, {1, 170.5}},
                                 {V::LandscapePlain, "Frequência", S, 10, {15, 175.5}},
                                 {V::LandscapePlain, "D2", M, 10, {1, 140}},
                                 {V::PortraitWithAmplitudes, "PRi", M, 10, {170, 62}},
                                 {V::PortraitWithAmplitudes, "RR", M, 10, {170, 94}},
                                 {V::PortraitWithAmplitudes, "Dados", S, 10, {1, 58}},
                                 {V::PortraitWithAmplitudes, "Hipertensão", S, 8, {4, 62}},
                                 {V::PortraitWithAmplitudes, "Medicação:", M, 10, {1, 88}},
                                 {V::PortraitWithAmplitudes, "Losartana", M, 10, {1, 92}},
                                 {V::PortraitWithAmplitudes, "Coleta", S, 6, {140, 243}},
                                 {V::PortraitWithAmplitudes, "Ganho", S, 6, {180, 243}},
                                 {V::PortraitWithAmplitudes, "25", S, 6, {169, 243}},
                                 {V::PortraitWithAmplitudes, "Laudo:", S, 8, {1, 251}},
                                 {V::PortraitWithAmplitudes, "Ritmo", S, 8, {1, 255}},
                                 {V::PortraitWithAmplitudes, "Onda", M, 10, {1, 42.5}},
                                 {V::PortraitWithAmplitudes, "V6", M, 10, {30 + 14.5 * 11, 35}},
                                 {V::PortraitWithAmplitudes, "V4", M, 10, {1, 190}},
                                 {V::PortraitWithAmplitudes, "D2", M, 10, {1, 220}},
                                 {V::PortraitPlain, "PRi", M, 10, {170, 40}},
                                 {V::PortraitPlain, "RR", M, 10, {170, 72}},
                                 {V::PortraitPlain, "Dados", S, 10, {1, 36}},
                                 {V::PortraitPlain, "Palpitações", S, 8, {4, 44}},
                                 {V::PortraitPlain, "Medicação:", M, 10, {1, 66}},
                                 {V::PortraitPlain, "Hora", S, 6, {140, 236}},
                                 {V::PortraitPlain, "Ganho", S, 6, {180, 233}},
                                 {V::PortraitPlain, "25", S, 6, {169, 233}},
                                 {V::PortraitPlain, "Laudo:", S, 8, {1, 241}},
                                 {V::PortraitPlain, "Ritmo", S, 8, {1, 245}},
                                 {V::PortraitPlain, "aVF", M, 10, {141, 108}},
                                 {V::PortraitPlain, "D2", M, 10, {1, 198}}});
    return labels;
}

} // namespace quorvex::testing
