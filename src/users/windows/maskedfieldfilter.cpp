#include "users/windows/maskedfieldfilter.h"

#include "users/maskedtext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quorvex {

void MaskedFieldFilter::attach(QLineEdit& field)
{
    field.installEventFilter(new MaskedFieldFilter(&field));
}

bool MaskedFieldFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && !maskedFieldKeyPasses(text.front()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

QString maskText(const QLineEdit& field)
{
    // The mask's blank character is the blank itself, so the shown text is the mask text.
    return field.displayText();
}

void setMaskText(QLineEdit& field, const QString& text)
{
    field.setText(text);
    if (text.isEmpty() || text.trimmed().isEmpty())
        field.clear();
}

} // namespace quorvex
