#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QTableWidget;

namespace quorvex {

// The measured-values window (TForm5), "Tabela de Valores Medidos": the wave amplitudes and the ST
// level of the twelve leads in the grid `GridDev`, and the ten interval, rate and axis values in
// the panels `sPanel1` .. `sPanel10` below it. It stays above its parent (the main window, where
// the measuring is done) and not above the other windows, is shown without waiting and lives for
// the whole run; it only shows the texts it is given.
class MeasuredValuesWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 1005;
    static constexpr int kClientHeight = 272;
    static constexpr int kRows = 6;     // the header row and rows 1..5
    static constexpr int kColumns = 13; // the header column and the twelve leads
    static constexpr int kValues = 10;
    // The grid's cell text colour, as the settings file writes colours: red 36, green 44, blue 53.
    static constexpr int kTextColour = 3484708;

    explicit MeasuredValuesWindow(QWidget* parent = nullptr);

    // A cell of rows 1..5 (the "Onda P" .. "Onda T" amplitudes, the ST level), columns 1..12 (the
    // leads in order); an empty text shows as one blank.
    void setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;
    // The value panel `sPanel<index + 1>` (0: the P interval .. 9: SÂT); an empty text shows as
    // two blanks.
    void setValue(int index, const QString& text);
    QString value(int index) const;

private:
    QTableWidget* m_grid;
    std::array<QLabel*, kValues> m_values{};
};

} // namespace quorvex
