/*
 * Paints the shared picture and carries the two lead label columns, turning a click or a
 * drag-and-drop of a label into a lead index given out by a signal. Each label's mouse events pass
 * through eventFilter to labelEvent, which tells a click from a drag using the lead and position
 * stored at the press. A drag carries the lead in decimal under kLeadMimeType; draggedLead reads
 * it back on entry, move and drop. The drag picture is one hidden frame, shown and moved while a
 * valid drag is over the area and hidden again when it leaves, drops or ends.
 */
#include "app/drawingarea.h"

#include "display/tracelayout.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace quorvex {

namespace {
// Panel1 is fixed to this size and Image2 fills it, so the picture and the frame share one size.
constexpr int kDragPictureWidth = 176;
constexpr int kDragPictureHeight = 40;

// The drag picture `Image2` shown while a lead label is dragged.
QPixmap dragPicture(int width, int height)
{
    // The result is a filled pixmap with a one-pixel outline and the caption centred in bold
    // 13-pixel Arial.
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0xff, 0xf6, 0xd5));
    QPainter p(&pixmap);
    p.setPen(QColor(0x8a, 0x6d, 0x00));
    // Width - 1 and height - 1 keep the outline's right and bottom edges inside the pixmap.
    p.drawRect(0, 0, width - 1, height - 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, QStringLiteral("Derivação do ritmo"));
    return pixmap;
}

QString leadName(int lead)
{
    // The caller must pass an index within kLeadNames; the constructor passes 0 .. kLeadCount - 1.
    const std::string_view name = kLeadNames[std::size_t(lead)];
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}
} // namespace

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawingArea"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setPixelSize(16);
    labelFont.setBold(true);
    labelFont.setItalic(true);

    m_panel4 = new QWidget(this);
    m_panel4->setObjectName(QStringLiteral("Panel4"));
    m_panel2 = new QWidget(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    for (QWidget* column : {m_panel4, m_panel2}) {
        column->setAutoFillBackground(true);
        QPalette palette = column->palette();
        palette.setColor(QPalette::Window, Qt::white);
        column->setPalette(palette);
    }
    // Leads below kLimbLeadCount go into Panel4 and the rest into Panel2, each named Label plus
    // its index + 1.
    for (int k = 0; k < kLeadCount; ++k) {
        auto* label = new QLabel(leadName(k), k < kLimbLeadCount ? m_panel4 : m_panel2);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 1));
        label->setFont(labelFont);
        label->setGeometry(0, 0, kLabelColumnWidth, 22);
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::OpenHandCursor);
        // The filter sends this label's mouse events to labelEvent, which may consume them.
        label->installEventFilter(this);
        m_labels[std::size_t(k)] = label;
    }
    m_sPanel15 = new QLabel(m_panel4);
    m_sPanel15->setObjectName(QStringLiteral("sPanel15"));
    m_sPanel15->setAlignment(Qt::AlignCenter);
    m_sPanel15->setFrameShape(QFrame::Panel);
    m_sPanel15->setFrameShadow(QFrame::Raised);
    m_sPanel15->setFont(labelFont);
    m_sPanel15->setStyleSheet(QStringLiteral("color: red;"));

    // The drag picture `Panel1` with `Image2`.
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedSize(kDragPictureWidth, kDragPictureHeight);
    auto* image2 = new QLabel(m_panel1);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setPixmap(dragPicture(kDragPictureWidth, kDragPictureHeight));
    image2->setGeometry(0, 0, kDragPictureWidth, kDragPictureHeight);
    // The drag picture never takes the pointer's events from the area or controls beneath it.
    m_panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel1->hide();
}

void DrawingArea::placeLabelColumns(int top, int height)
{
    m_panel4->setGeometry(0, top, kLabelColumnWidth, height);
    // Panel2 keeps its x here; placeLabels sets that.
    m_panel2->setGeometry(m_panel2->x(), top, kLabelColumnWidth, height);
    // The caption sits at the foot of Panel4: a height of 300 puts it at y = 272, 26 tall; below
    // 28 it is clamped to y = 0.
    m_sPanel15->setGeometry(0, std::max(0, height - 28), kLabelColumnWidth, 26);
}

int DrawingArea::labelColumnHeight() const
{
    return m_panel4->height();
}

void DrawingArea::placeLabels(const TraceLayout& layout)
{
    for (int j = 0; j < kLimbLeadCount; ++j) {
        // A limb label and its chest partner share row j + 1 of the layout, each at x = 0 of its
        // own column.
        m_labels[std::size_t(j)]->move(0, layout.rowBase[std::size_t(j + 1)]);
        m_labels[std::size_t(j + kLimbLeadCount)]->move(0, layout.rowBase[std::size_t(j + 1)]);
    }
    m_panel2->move(layout.halfWidth, m_panel2->y());
}

int DrawingArea::chestColumnLeft() const
{
    return m_panel2->x();
}

void DrawingArea::setRhythmLeadName(const QString& name)
{
    m_sPanel15->setText(name);
}

void DrawingArea::markFirstLabel()
{
    m_labels[0]->setStyleSheet(QStringLiteral("color: red;"));
}

void DrawingArea::paintEvent(QPaintEvent* event)
{
    // Until setPicture is called nothing is drawn.
    if (!m_picture)
        return;
    // Rectangle by rectangle, each the only clip: a straight copy of those pixels. Through a clip of
    // several rectangles the toolkit would blend the picture span by span and hand the spans to
    // its worker threads, waking them for a few columns.
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        painter.setClipRect(rect);
        // Source and target rectangles are the same, so picture pixel (x, y) lands on widget pixel
        // (x, y).
        painter.drawImage(rect.topLeft(), *m_picture, rect);
    }
}

void DrawingArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handling runs first, so listeners see the new size.
    Q_EMIT resized();
}

int DrawingArea::draggedLead(const QDropEvent* event)
{
    const QString type = QString::fromLatin1(kLeadMimeType);
    if (!event->mimeData()->hasFormat(type))
        return -1;
    bool ok = false;
    const int lead = event->mimeData()->data(type).toInt(&ok);
    // Data that is not a whole decimal number, such as "x", or a negative or too-large index,
    // gives -1.
    return ok && lead >= 0 && lead < kLeadCount ? lead : -1;
}

bool DrawingArea::dragOver(QDropEvent* event)
{
    // Ignoring refuses the drag, so no drop follows and the picture is not shown.
    if (draggedLead(event) < 0) {
        event->ignore();
        return false;
    }
    // The drag picture follows the pointer.
    m_panel1->move(event->position().toPoint() + QPoint(10, 10));
    // Raising keeps the picture above the window's other controls lying on the area.
    m_panel1->show();
    m_panel1->raise();
    event->acceptProposedAction();
    return true;
}

void DrawingArea::dragEnterEvent(QDragEnterEvent* event)
{
    dragOver(event);
}

void DrawingArea::dragMoveEvent(QDragMoveEvent* event)
{
    dragOver(event);
}

void DrawingArea::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_panel1->hide();
    event->accept();
}

void DrawingArea::dropEvent(QDropEvent* event)
{
    const int lead = draggedLead(event);
    if (lead < 0) {
        event->ignore();
        return;
    }
    // The picture is hidden before the signal, whatever the receiver does next.
    m_panel1->hide();
    event->acceptProposedAction();
    Q_EMIT leadDropped(lead);
}

bool DrawingArea::eventFilter(QObject* watched, QEvent* event)
{
    // Only the labels are watched for their own sake; anything else goes to the base filter.
    for (int k = 0; k < kLeadCount; ++k) {
        if (watched == m_labels[std::size_t(k)])
            return labelEvent(k, event);
    }
    return QWidget::eventFilter(watched, event);
}

bool DrawingArea::labelEvent(int lead, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press of another button is left to the label and records nothing.
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressedLead = lead;
        m_pressPosition = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The drag starts only for the pressed label with the left button held and past the start
        // distance: with a distance of 10, a press at (5, 5) and a move to (8, 7) give 5 and start
        // nothing.
        if (m_pressedLead != lead || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - m_pressPosition).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        // Clearing the press first keeps the release that ends the drag from counting as a click.
        m_pressedLead = -1;
        // The drag is a child of the label and owns its mime data.
        auto* drag = new QDrag(m_labels[std::size_t(lead)]);
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kLeadMimeType), QByteArray::number(lead));
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        // exec returns once the drag has ended, dropped or not, so the picture is hidden here as
        // well.
        m_panel1->hide();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The release is a click only when a press on this label is still recorded, that is, no
        // drag began.
        if (m_pressedLead != lead)
            return false;
        m_pressedLead = -1;
        Q_EMIT leadClicked(lead);
        return true;
    default:
        return false;
    }
}

} // namespace quorvex
