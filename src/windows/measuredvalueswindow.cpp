#include "windows/measuredvalueswindow.h"

#include "capture/leadset.h"

#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

namespace quorvex {

namespace {
constexpr std::array<int, MeasuredValuesWindow::kColumns> kColumnWidths = {150, 66, 66, 66, 64, 67, 66,
                                                                           65,  65, 65, 66, 66, 65};
constexpr int kRowHeight = 24;
constexpr const char* kRowCaptions[] = {"Onda P (mm)", "Onda R (mm)", "Onda S (mm)", "Onda T (mm)",
                                        "Desn.ST(mm)"};
constexpr const char* kValueCaptions[MeasuredValuesWindow::kValues] = {
    "Intervalo P",  "Intervalo PRi", "Intervalo QRS", "Intervalo QT", "Intervalo QTc",
    "Intervalo RR", "bpm",           "SÂP",           "SÂQRS",        "SÂT"};
// The colour of the fixed row and column (the desktop's gradient of an active caption).
const QColor kFixedColour(185, 209, 234);
// Value panels: 90 x 25 pixels (the last 83) every 100 pixels from x 10, at y 208 of the group
// box, their captions at y 192.
constexpr int kValueLeft = 10;
constexpr int kValueStep = 100;
constexpr int kValueTop = 208;
constexpr int kCaptionTop = 192;
constexpr int kValueWidth = 90;
constexpr int kLastValueWidth = 83;
constexpr int kValueHeight = 25;

QColor textColour()
{
    const int c = MeasuredValuesWindow::kTextColour;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString blankIfEmpty(const QString& text, const char* blank)
{
    return text.isEmpty() ? QString::fromLatin1(blank) : text;
}
} // namespace

MeasuredValuesWindow::MeasuredValuesWindow(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Tabela de Valores Medidos"));
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("sGroupBox1"));
    group->setGeometry(4, 2, kClientWidth - 8, kClientHeight - 6);

    QFont cellFont(QStringLiteral("Courier New"));
    cellFont.setStyleHint(QFont::Courier);
    cellFont.setPixelSize(14);
    cellFont.setBold(true);
    QPalette textPalette;
    textPalette.setColor(QPalette::Text, textColour());
    textPalette.setColor(QPalette::WindowText, textColour());

    m_grid = new QTableWidget(kRows, kColumns, group);
    m_grid->setObjectName(QStringLiteral("GridDev"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFont(cellFont);
    m_grid->setPalette(textPalette);
    int width = 0;
    for (int c = 0; c < kColumns; ++c) {
        m_grid->setColumnWidth(c, kColumnWidths[std::size_t(c)]);
        width += kColumnWidths[std::size_t(c)];
    }
    for (int r = 0; r < kRows; ++r)
        m_grid->setRowHeight(r, kRowHeight);
    const int frame = 2 * m_grid->frameWidth();
    m_grid->setGeometry(8, 18, width + frame, kRows * kRowHeight + frame);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem;
            item->setForeground(textColour());
            if (r == 0 || c == 0)
                item->setBackground(kFixedColour);
            if (r > 0 && c > 0)
                item->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, c, item);
        }
    }
    for (int k = 0; k < kLeadCount; ++k) {
        const std::string_view name = kLeadNames[std::size_t(k)];
        m_grid->item(0, k + 1)->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
        m_grid->item(0, k + 1)->setTextAlignment(Qt::AlignCenter);
    }
    for (int r = 1; r < kRows; ++r)
        m_grid->item(r, 0)->setText(QString::fromLatin1(kRowCaptions[r - 1]));
    for (int r = 1; r < kRows; ++r) {
        for (int c = 1; c < kColumns; ++c)
            setCell(r, c, {});
    }

    QFont panelFont(QStringLiteral("Courier"));
    panelFont.setStyleHint(QFont::Courier);
    panelFont.setPixelSize(15);
    panelFont.setBold(true);
    QFont captionFont(QStringLiteral("Arial"));
    captionFont.setPixelSize(12);
    captionFont.setBold(true);
    for (int i = 0; i < kValues; ++i) {
        const int x = kValueLeft + kValueStep * i;
        const int w = i == kValues - 1 ? kLastValueWidth : kValueWidth;
        auto* caption = new QLabel(QString::fromUtf8(kValueCaptions[i]), group);
        caption->setObjectName(QStringLiteral("sLabel%1").arg(i + 1));
        caption->setFont(captionFont);
        caption->setStyleSheet(QStringLiteral("color: black;"));
        caption->setGeometry(x, kCaptionTop - 2, w, 16);
        auto* panel = new QLabel(group);
        panel->setObjectName(QStringLiteral("sPanel%1").arg(i + 1));
        panel->setFont(panelFont);
        panel->setPalette(textPalette);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setGeometry(x, kValueTop, w, kValueHeight);
        m_values[std::size_t(i)] = panel;
        setValue(i, {});
    }
}

void MeasuredValuesWindow::setCell(int row, int column, const QString& text)
{
    if (row < 1 || row >= kRows || column < 1 || column >= kColumns)
        return;
    m_grid->item(row, column)->setText(blankIfEmpty(text, " "));
}

QString MeasuredValuesWindow::cell(int row, int column) const
{
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

void MeasuredValuesWindow::setValue(int index, const QString& text)
{
    if (index < 0 || index >= kValues)
        return;
    m_values[std::size_t(index)]->setText(blankIfEmpty(text, "  "));
}

QString MeasuredValuesWindow::value(int index) const
{
    return index >= 0 && index < kValues ? m_values[std::size_t(index)]->text() : QString();
}

} // namespace quorvex
