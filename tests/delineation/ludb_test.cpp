#include "acquisition/capturepipeline.h"
#include "delineation/delineator.h"
#include "ludbrecord.h"
#include "score.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using scoring::BeatPoints;

// One annotated real recording as the program would hold it, scored against the median of the
// cardiologists' per-lead marks.
scoring::Score scoreRecord(const char* name)
{
    scoring::Score one;
    scoring::LudbRecord record;
    QString error;
    EXPECT_TRUE(
        scoring::readLudbRecord(QStringLiteral(QUORVEX_LUDB_DIR), QString::fromLatin1(name), record, error))
        << error.toStdString();
    CapturePipeline capture;
    scoring::buildRecording(record, capture);
    const int length = capture.samples().count();
    EXPECT_GT(length, 1900) << name;
    std::vector<BeatPoints> reference;
    for (const BeatPoints& b : scoring::referenceBeats(record)) {
        if (b.at[scoring::TEnd].value_or(b.at[scoring::QrsEnd].value_or(0.0)) < length - 1)
            reference.push_back(b);
    }
    EXPECT_GE(reference.size(), 5u) << name;
    const auto d = Delineator().delineate(capture.samples(), length, 100);
    EXPECT_TRUE(d.ok()) << name;
    if (reference.empty() || !d.ok())
        return one;
    std::vector<BeatPoints> found;
    for (const BeatWaves& b : d.value().beats) {
        BeatPoints p;
        p.at[scoring::POn] = b.pOn;
        p.at[scoring::PEnd] = b.pEnd;
        p.at[scoring::QrsOn] = b.qrsOn;
        p.at[scoring::QrsEnd] = b.qrsEnd;
        p.at[scoring::TOn] = b.tOn;
        p.at[scoring::TEnd] = b.tEnd;
        p.at[scoring::RPeak] = b.r;
        found.push_back(p);
    }
    one.add(reference, found, *reference.front().at[scoring::QrsOn] - 24.0,
            *reference.back().at[scoring::QrsEnd] + 24.0);
    EXPECT_EQ(one.falseNegatives(), 0) << name;
    EXPECT_EQ(one.falsePositives(), 0) << name;
    return one;
}

// Four annotated real recordings (sinus rhythm, premature ventricular beats, a right bundle branch
// block, atrial fibrillation): every beat found and nothing else, every point within the goals over
// the four, no P wave in atrial fibrillation.
TEST(AnnotatedRecordings, WithinTheGoals)
{
    scoring::Score score;
    for (const char* name : {"105", "116", "173", "200"})
        score.merge(scoreRecord(name));
    EXPECT_GT(score.fibrillationBeats(), 5);
    EXPECT_EQ(score.pInFibrillation(), 0);
    EXPECT_TRUE(score.meetsGoals()) << score.table(QStringLiteral("LUDB 105, 116, 173, 200")).toStdString();
}

// Atrial flutter whose waves keep their time to the QRS in most beats, in a rhythm irregular as a
// sinus arrhythmia may be: the flutter waves between the beats, as large as the wave before each
// QRS, show that it is no P wave.
TEST(AnnotatedRecordings, NoPWaveInAtrialFlutter)
{
    const scoring::Score score = scoreRecord("103");
    EXPECT_GT(score.fibrillationBeats(), 8);
    EXPECT_EQ(score.pInFibrillation(), 0);
}

// The reader of the database's annotations: each lead's waves as onset, peak and end, and the
// beats' points as the medians over the leads.
TEST(AnnotatedRecordings, TheMarksAreReadAsTheDatabaseKeepsThem)
{
    scoring::LudbRecord record;
    QString error;
    ASSERT_TRUE(
        scoring::readLudbRecord(QStringLiteral(QUORVEX_LUDB_DIR), QStringLiteral("200"), record, error));
    EXPECT_FALSE(record.fibrillation);
    EXPECT_EQ(record.mv[0].size(), 5000u);
    for (const auto& lead : record.marked) {
        ASSERT_FALSE(lead.empty());
        for (const scoring::MarkedWave& w : lead) {
            EXPECT_LE(w.on, w.peak);
            EXPECT_LE(w.peak, w.end);
        }
    }
    const std::vector<BeatPoints> beats = scoring::referenceBeats(record);
    ASSERT_GE(beats.size(), 8u);
    for (std::size_t i = 1; i < beats.size(); ++i) {
        ASSERT_TRUE(beats[i].at[scoring::QrsOn] && beats[i].at[scoring::QrsEnd]);
        EXPECT_LT(*beats[i].at[scoring::QrsOn], *beats[i].at[scoring::QrsEnd]);
        EXPECT_GT(*beats[i].at[scoring::QrsOn], *beats[i - 1].at[scoring::QrsEnd]);
        if (beats[i].at[scoring::POn]) {
            EXPECT_LT(*beats[i].at[scoring::PEnd], *beats[i].at[scoring::QrsOn]);
        }
    }
    ASSERT_TRUE(
        scoring::readLudbRecord(QStringLiteral(QUORVEX_LUDB_DIR), QStringLiteral("173"), record, error));
    EXPECT_TRUE(record.fibrillation);
    EXPECT_FALSE(
        scoring::readLudbRecord(QStringLiteral(QUORVEX_LUDB_DIR), QStringLiteral("999"), record, error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace quorvex
