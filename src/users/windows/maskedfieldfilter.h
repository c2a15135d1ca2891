#pragma once

#include <QObject>

class QLineEdit;

namespace quorvex {

// The key filter of the masked fields (CPF, date of birth): keys the filter drops never reach the
// field.
class MaskedFieldFilter : public QObject
{
    Q_OBJECT

public:
    // Watches the field, which owns the filter.
    static void attach(QLineEdit& field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// The text of a masked field as the mask shows it: every position, an unfilled one as a blank.
QString maskText(const QLineEdit& field);
// Puts a mask text (or an empty one) into a masked field.
void setMaskText(QLineEdit& field, const QString& text);

} // namespace quorvex
