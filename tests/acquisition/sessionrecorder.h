/*
 * Records every signal an AcquisitionSession emits into plain fields and counters, so tests can
 * check what a window would show without building one. The constructor connects one lambda per
 * signal; each lambda overwrites the latest value, appends to a history, or bumps a counter. Some
 * fields are fed by more than one signal, so their value is whichever arrived last. The
 * connections carry no context object and capture `this`, so the recorder must stay alive for as
 * long as the session can emit.
 */
#pragma once

#include "acquisition/acquisitionsession.h"

#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvex::testing {

// Keeps what an acquisition session announced, as a window would show it. Like the live display,
// it takes the waiting frames whenever they are ready.
struct SessionRecorder
{
    explicit SessionRecorder(AcquisitionSession& session)
    {
        QObject::connect(&session, &AcquisitionSession::message,
                         [this](const QString& text, MessagePlace place) {
                             // Every message, wherever it is placed, becomes the current status
                             // text and is added to the status history.
                             statusText = text;
                             statusHistory.append(text);
                             if (place == MessagePlace::Banner) {
                                 bannerVisible = true;
                                 bannerHistory.append(text);
                             }
                             // Any place other than the status bar, including Banner, also sets
                             // the caption; a Banner message additionally shows the banner and is
                             // logged in its own history.
                             if (place != MessagePlace::StatusBar)
                                 bannerCaption = text;
                         });
        QObject::connect(&session, &AcquisitionSession::bannerHidden, [this] { bannerVisible = false; });
        QObject::connect(&session, &AcquisitionSession::layoutChanged, [this](ControlLayout l) {
            layout = l;
            layoutHistory.push_back(l);
        });
        QObject::connect(&session, &AcquisitionSession::portNumberShown,
                         [this](int n) { portNumberText = QString::number(n); });
        QObject::connect(&session, &AcquisitionSession::deviceCountChanged,
                         [this](int n) { deviceCountText = QString::number(n); });
        QObject::connect(&session, &AcquisitionSession::serialNumberShown,
                         [this](const QString& text) { serialNumber = text; });
        QObject::connect(&session, &AcquisitionSession::gainTextChanged,
                         [this](const QString& text) { gainText = text; });
        QObject::connect(&session, &AcquisitionSession::filterCaptionChanged,
                         [this](const QString& text) { filterButtonCaption = text; });
        QObject::connect(&session, &AcquisitionSession::statusChanged, [this](const StatusReport& r) {
            report = r;
            // Both statusChanged and gainTextChanged write gainText, so it holds whichever of the
            // two arrived last.
            gainText = r.gainText;
            ++statusTicks;
        });
        QObject::connect(&session, &AcquisitionSession::integrityChanged,
                         [this](const IntegrityReport& r) { integrity = r; });
        QObject::connect(&session, &AcquisitionSession::framesReady, [this, &session] {
            ++liveDraws;
            // Each draw is handed back to the session's capture, as the live display does when it
            // takes the waiting frames.
            session.capture().framesDrawn();
        });
        QObject::connect(&session, &AcquisitionSession::started, [this] { ++starts; });
        QObject::connect(&session, &AcquisitionSession::recordingFinished, [this] { ++recordingsShown; });
        QObject::connect(&session, &AcquisitionSession::collectionStamped,
                         [this](const CollectionStamp& s) { stamps.push_back(s); });
    }

    // Layouts that switched acquisition off.
    int stops() const
    {
        // Counts every non-Acquiring entry, even repeats or one recorded before any start; for
        // example, a history of Acquiring, X, Acquiring, Y gives 2.
        return int(std::count_if(layoutHistory.begin(), layoutHistory.end(),
                                 [](ControlLayout l) { return l != ControlLayout::Acquiring; }));
    }

    QString statusText;
    QStringList statusHistory;
    QString bannerCaption;
    bool bannerVisible = false;
    QStringList bannerHistory;
    // Empty until the first layoutChanged arrives, so a test can tell "never announced" from any
    // layout value.
    std::optional<ControlLayout> layout;
    std::vector<ControlLayout> layoutHistory;
    QString portNumberText;
    QString deviceCountText;
    QString serialNumber;
    QString gainText;
    QString filterButtonCaption;
    // Empty until the first statusChanged; statusTicks counts how many reports have replaced it.
    std::optional<StatusReport> report;
    std::optional<IntegrityReport> integrity;
    int statusTicks = 0;
    int liveDraws = 0;
    int starts = 0;
    int recordingsShown = 0;
    std::vector<CollectionStamp> stamps;
};

} // namespace quorvex::testing
