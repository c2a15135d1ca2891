#pragma once

#include "capture/leadset.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>

class QLabel;

namespace quorvex {

struct TraceLayout;

// The main window's drawing area: it paints the live picture, tells of its resizes, and carries
// the lead label columns `Panel4` (the labels named Label1 .. Label6 and the rhythm caption
// `sPanel15`) and `Panel2` (Label7 .. Label12). A click on a label, or a label dragged and dropped on the
// area (the drag picture `Panel1` follows the pointer), chooses the rhythm lead. The window's other controls
// lie on it too; it only places its own.
class DrawingArea : public QWidget
{
    Q_OBJECT

public:
    // Mime type of a lead label being dragged; the data is the lead index in decimal.
    static constexpr const char* kLeadMimeType = "application/x-quorvex-lead";
    // Width of the label columns: columns 0..39 of each half of the traces.
    static constexpr int kLabelColumnWidth = 40;

    explicit DrawingArea(QWidget* parent = nullptr);

    // The picture painted at the area's top-left corner; not owned.
    void setPicture(const QImage* picture) { m_picture = picture; }

    // Both label columns from y = top, down to `height`.
    void placeLabelColumns(int top, int height);
    int labelColumnHeight() const;
    // The labels on the rows of a layout; `Panel2` moves to the half width.
    void placeLabels(const TraceLayout& layout);
    // The left edge of the chest-lead label column.
    int chestColumnLeft() const;
    // `sPanel15`: the name of the rhythm lead.
    void setRhythmLeadName(const QString& name);
    // `Label1` turns red and stays so.
    void markFirstLabel();

Q_SIGNALS:
    void resized();
    void leadClicked(int lead);
    void leadDropped(int lead);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The lead a drag carries, -1 for anything else.
    static int draggedLead(const QDropEvent* event);
    bool dragOver(QDropEvent* event);
    bool labelEvent(int lead, QEvent* event);

    const QImage* m_picture = nullptr;
    QWidget* m_panel4;
    QWidget* m_panel2;
    QLabel* m_sPanel15;
    std::array<QLabel*, kLeadCount> m_labels{};
    QWidget* m_panel1;
    // Where a lead label was pressed, for telling a click from a drag.
    int m_pressedLead = -1;
    QPoint m_pressPosition;
};

} // namespace quorvex
