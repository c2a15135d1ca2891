#pragma once

#include "platform/serialdevicelist.h"
#include "platform/serialportnumber.h"

#include <QStringList>

namespace quorvex {

// A device list the test sets. plug() changes the devices present and announces the change, as
// the real list's poll does; the list itself changes on refresh().
class FakeSerialDeviceList : public SerialDeviceList
{
public:
    explicit FakeSerialDeviceList(QStringList paths = {}) : present(std::move(paths)) { refresh(); }

    int count() const override { return int(m_paths.size()); }
    void select(int index) override
    {
        if (index >= 0 && index < count())
            m_selected = index;
    }
    int selectedIndex() const override { return m_selected; }
    int portNumber() const override { return m_selected < 0 ? -1 : serialPortNumber(m_paths.at(m_selected)); }
    QString selectedPath() const override { return m_selected < 0 ? QString() : m_paths.at(m_selected); }
    void refresh() override
    {
        m_paths = present;
        m_selected = m_paths.isEmpty() ? -1 : 0;
    }

    void plug(QStringList paths)
    {
        present = std::move(paths);
        Q_EMIT changed();
    }

    QStringList present;

private:
    QStringList m_paths;
    int m_selected = -1;
};

} // namespace quorvex
