#pragma once

#include "acquisition/acquisitionview.h"
#include "capture/leadsamples.h"

#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace quorvex {

// Keeps what acquisition shows and answers what it reads, for tests.
class FakeAcquisitionView : public AcquisitionView
{
public:
    void setStatusText(const QString& text) override
    {
        statusText = text;
        statusHistory.append(text);
    }
    void showBanner(const QString& text) override
    {
        bannerCaption = text;
        bannerVisible = true;
        bannerHistory.append(text);
    }
    void setBannerCaption(const QString& text) override { bannerCaption = text; }
    void hideBanner() override { bannerVisible = false; }
    void applyLayout(ControlLayout l, bool allowed) override
    {
        layout = l;
        layoutHistory.push_back(l);
        recordingAllowed = allowed;
    }
    void setProgressPosition(int position) override { progress = position; }
    void setPortNumberText(const QString& text) override { portNumberText = text; }
    void setDeviceCountText(const QString& text) override { deviceCountText = text; }
    void setIdentificationText(const QString& text) override { identificationText = text; }
    void setCollectionFieldText(const QString& text) override { collectionField = text; }
    QString collectorName() const override { return collector; }
    bool sendsStartStop() const override { return startStopChecked; }
    void setGainText(const QString& text) override { gainText = text; }
    void setFilterText(const QString& text) override { filterText = text; }
    void setElectrodeOff(int panel, bool off) override { electrodeOff.at(std::size_t(panel)) = off; }
    void setStatusByteText(const QString& text) override { statusByteText = text; }
    void setFilterButtonCaption(const QString& text) override { filterButtonCaption = text; }
    int filterMask() const override { return mask; }
    void drawLive() override
    {
        ++liveDraws;
        if (drawnFrames)
            drawnFrames->framesDrawn();
    }
    void resetMeasurementStep() override { ++measurementResets; }
    void showRecording() override { ++recordingsShown; }

    QString statusText;
    QStringList statusHistory;
    QString bannerCaption;
    bool bannerVisible = false;
    QStringList bannerHistory;
    std::optional<ControlLayout> layout;
    std::vector<ControlLayout> layoutHistory;
    bool recordingAllowed = false;
    int progress = -1;
    QString portNumberText;
    QString deviceCountText;
    QString identificationText;
    QString collectionField;
    QString collector = QStringLiteral("Dra. Ana");
    bool startStopChecked = true;
    QString gainText;
    QString filterText;
    std::array<bool, kElectrodePanels> electrodeOff{};
    QString statusByteText;
    QString filterButtonCaption;
    int mask = 0;
    int liveDraws = 0;
    int measurementResets = 0;
    int recordingsShown = 0;
    // The store whose waiting frames the live display would take.
    LeadSamples* drawnFrames = nullptr;
};

} // namespace quorvex
