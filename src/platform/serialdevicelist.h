#pragma once

#include <QObject>
#include <QString>

namespace quorvex {

// The serial devices present, as a list with one selected entry. The list changes only on
// refresh(); a change of the devices present is announced with changed().
class SerialDeviceList : public QObject
{
    Q_OBJECT

public:
    virtual int count() const = 0;
    // An index outside 0..count-1 is ignored.
    virtual void select(int index) = 0;
    // -1 when the list is empty.
    virtual int selectedIndex() const = 0;
    // Port number of the selected device (see serialPortNumber), -1 when none is selected.
    virtual int portNumber() const = 0;
    // Device path of the selected device, empty when none is selected.
    virtual QString selectedPath() const = 0;
    // Takes the devices present now; the selection goes back to the first device.
    virtual void refresh() = 0;

Q_SIGNALS:
    // The devices present have changed; the list itself changes on refresh().
    void changed();
};

} // namespace quorvex
