#pragma once

#include <QDialog>

#include <functional>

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

    // Runs when the window is shown and when it closes (the main window's repaint timer).
    void setRepaintMain(std::function<void()> repaintMain) { m_repaintMain = std::move(repaintMain); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_upper;
    QLabel* m_lower;
    std::function<void()> m_repaintMain;
};

} // namespace quorvex
