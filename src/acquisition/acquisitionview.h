#pragma once

#include "acquisition/controllayout.h"

#include <QString>

namespace quorvex {

// What acquisition shows in, and reads from, the main window. The window implements it; tests
// use a fake. The hooks at the end belong to the live display, review and measurement, and do
// nothing until those are attached.
class AcquisitionView
{
public:
    // The nine electrode panels of the status bar, in the order RA, LA, LL, V1 .. V6.
    static constexpr int kElectrodePanels = 9;

    virtual ~AcquisitionView() = default;

    // Fifth panel of `StatusBar1`: the link messages.
    virtual void setStatusText(const QString& text) = 0;
    // The banner `sPanel44`: caption and shown.
    virtual void showBanner(const QString& text) = 0;
    // The banner's caption only; shown or hidden as it was.
    virtual void setBannerCaption(const QString& text) = 0;
    virtual void hideBanner() = 0;
    virtual void applyLayout(ControlLayout layout, bool recordingAllowed) = 0;
    // `ProgressBar1`.
    virtual void setProgressPosition(int position) = 0;
    // `sEdit1`: number of the current serial port.
    virtual void setPortNumberText(const QString& text) = 0;
    // `sEdit2`: number of serial devices present.
    virtual void setDeviceCountText(const QString& text) = 0;
    // `Edit5`: the device's identification.
    virtual void setIdentificationText(const QString& text) = 0;
    // `Edit1`: the collection field the recording's date and time pass through.
    virtual void setCollectionFieldText(const QString& text) = 0;
    // `Edit2`: the name of the user who records.
    virtual QString collectorName() const = 0;
    // `sCheckBox3` ("Inicio/Versão"): start and stop commands are sent.
    virtual bool sendsStartStop() const = 0;

    // Second and third panels of `StatusBar1`.
    virtual void setGainText(const QString& text) = 0;
    virtual void setFilterText(const QString& text) = 0;
    // Red when the electrode has no contact, green otherwise.
    virtual void setElectrodeOff(int panel, bool off) = 0;
    // `Edit6`: the device's status byte B in decimal.
    virtual void setStatusByteText(const QString& text) = 0;
    // `sBitBtn6`.
    virtual void setFilterButtonCaption(const QString& text) = 0;
    // `Filtro60`, `Filtro40`, `Filtro05` as bits 0, 1, 2.
    virtual int filterMask() const = 0;

    // Live display: 20 or more committed frames wait to be drawn.
    virtual void drawLive() {}
    // Measurement mode goes back to its first step.
    virtual void resetMeasurementStep() {}
    // Start of acquisition: the review scroll bar `sScrollBar1` is hidden.
    virtual void hideReviewScrollBar() {}
    // End of acquisition: the review shows the recording and the last-eight-seconds strip.
    virtual void showRecording() {}
    // Status tick: the measurement crosshair goes once the pointer has left the window.
    virtual void removeCrosshairIfOutside() {}
};

} // namespace quorvex
