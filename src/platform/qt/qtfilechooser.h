#pragma once

#include "platform/filechooser.h"

class QWidget;

namespace quorvex {

// The toolkit's open and save dialogs.
class QtFileChooser : public FileChooser
{
public:
    explicit QtFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}

    void setParent(QWidget* parent) { m_parent = parent; }
    QString openFileName(const QString& folder, const QString& filter) override;
    QString saveFileName(const QString& suggestedPath, const QString& filter) override;

private:
    QWidget* m_parent;
};

} // namespace quorvex
