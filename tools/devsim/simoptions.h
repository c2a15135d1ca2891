#pragma once

#include "acquisition/framedecoder.h"
#include "ecgmodel.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quorvex {

// Everything the simulated device can be told on its command line.
struct SimOptions
{
    EcgSettings ecg;
    FrameVariant variant = FrameVariant::Colon;
    int gainIndex = 1;               // 0 = 5, 1 = 10, 2 = 20 mm/mV until the program sends a gain command
    std::uint16_t electrodesOff = 0; // bit electrodeIndex(e) set: electrode e has no contact
    bool noise = false;              // baseline wander and a little noise
    double wanderMv = 0.0;           // peak of a breathing-like wandering baseline; 0 none
    bool muscle = false;             // muscle noise
    int mainsHz = 0;                 // mains pickup at 50 or 60 Hz; 0 none
    double dropRate = 0.0;           // share of frames never sent
    double corruptRate = 0.0;        // share of frames sent with a wrong checksum
    bool silent = false;             // never answers nor streams
    QString linkPath;                // symbolic link to the terminal, replaced at start, removed at exit
    double seconds = 0.0;            // run time; 0 runs until interrupted
    QString rawOut;                  // write the stream to this file instead of a terminal
    QString truthPath;               // write where the waves of every complete beat lie to this file
    bool help = false;
};

// Reads the command line (without the program name). False with a message when it is wrong.
bool parseSimOptions(const QStringList& args, SimOptions& options, QString& error);

QString simHelpText();

} // namespace quorvex
