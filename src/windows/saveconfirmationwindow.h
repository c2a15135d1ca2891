#pragma once

#include <QDialog>

class QLabel;

namespace quorvex {

// The save-confirmation window (TForm4): a notice with two text panels that stays on top and is
// shown without waiting. It lives for the whole run and keeps the last texts set.
class SaveConfirmationWindow : public QDialog
{
    Q_OBJECT

public:
    explicit SaveConfirmationWindow(QWidget* parent = nullptr);

    // Upper panel sPanel2: the outcome ("Gravação dos dados com sucesso" by default).
    void setUpperText(const QString& text);
    QString upperText() const;
    // Lower panel sPanel1: a path or a hint.
    void setLowerText(const QString& text);
    QString lowerText() const;

private:
    QLabel* m_upper;
    QLabel* m_lower;
};

} // namespace quorvex
