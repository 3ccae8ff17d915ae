/*
 * Implements a scrollable grid of cells on a Qt scroll area. Fixed rows and columns stay at the
 * top and left, and the scrollable ones are drawn from topRow_ and leftCol_. Column widths are
 * kept one per column, while row heights keep only the rows that differ from the default, in a
 * map. Setters that change counts, sizes or fixed lines end in ClampTopLeft or UpdateScrollBars,
 * which keep the top-left in range and the scroll bars in step. Qt events become the class
 * library's mouse, key and focus calls, each run through Guarded, and a timer scrolls while a left
 * drag is held beyond the visible cells.
 */
#include "grid.h"

#include "app_application.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {
Qt::CursorShape ToQtCursor(TCursor cursor) {
    switch (cursor) {
    case crArrow:
        return Qt::ArrowCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}
// Raised by the setters and MoveColRow for a column or row outside the grid; the getters answer 0
// instead.
[[noreturn]] void IndexError() {
    throw EInvalidGridOperation("Grid index out of range");
}

// The button of a press or release; any other than the right and middle ones is the left.
TMouseButton ButtonOf(Qt::MouseButton button) {
    return button == Qt::RightButton    ? TMouseButton::mbRight
           : button == Qt::MiddleButton ? TMouseButton::mbMiddle
                                        : TMouseButton::mbLeft;
}

// How many lines (rows or columns) from first on show in full in room pixels.
template <typename Extent>
int32_t CountShowingInFull(int32_t first, int32_t end, int64_t room, Extent extent) {
    // Counted in 64 bits so that many wide lines cannot overflow. A line that fits only in part is
    // not counted: with room 50 and lines of 20, the sums are 20, 40, then 60, which breaks,
    // giving 2.
    int64_t used = 0;
    int32_t count = 0;
    for (int32_t line = first; line < end; ++line) {
        used += extent(line);
        if (used > room) break;
        ++count;
    }
    return count;
}

// The first scrollable line (row or column) from which the line index still shows in full
// in room pixels, going back from index while the lines fit; index itself at the least.
template <typename Extent>
int32_t FirstShowingInFull(int32_t index, int32_t fixed, int64_t room, Extent extent) {
    // With index 9, room 50 and lines of 20: first 9 gives 20, first 8 gives 40, first 7 gives 60
    // and breaks, so 8 is returned and rows 8 and 9 show in full. A line higher than the room
    // alone returns index itself.
    int64_t used = 0;
    int32_t first = index;
    while (first >= fixed) {
        used += extent(first);
        if (used > room) break;
        --first;
    }
    return std::min(first + 1, index);
}

} // namespace

TCustomGrid::TCustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    // Mouse tracking makes moves arrive without a button held, though MouseMove acts only while a
    // selection drag runs.
    caret_ = new TCaret(viewport());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    selectionTimer_.setInterval(kSelectionTimerMs);
    connect(&selectionTimer_, &QTimer::timeout, this, [this] { Guarded([this] { WMTimer(); }); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // UpdateScrollBars sets the ranges and values itself, and setRange may clamp a value and
        // emit a change; those are not taken as the user scrolling.
        if (updatingBars_) return;
        Guarded([this, value] {
            SetTopRow(value);
            WMVScroll();
        });
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (updatingBars_) return;
        Guarded([this, value] {
            SetLeftCol(value);
            WMHScroll();
        });
    });
    // The column count comes before the fixed count, since SetFixedCols clamps to ColCount() - 1.
    SetOptions(goThumbTracking);
    SetColCount(5);
    SetRowCount(5);
    SetFixedCols(1);
    SetFixedRows(1);
}

TCustomGrid::~TCustomGrid() = default;

// One handler shared by every grid; callers may replace it through the returned reference.
std::function<void(const std::exception&)>& TCustomGrid::ReportException() {
    // By default the application's exception box, as for every other handler.
    static std::function<void(const std::exception&)> handler = [](const std::exception& e) {
        Application.ShowException(e);
    };
    return handler;
}

// Only std::exception is caught and reported, so an event handler does not unwind into Qt's event
// loop.
void TCustomGrid::Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ReportException()(e);
    }
}

// At least one column; the fixed columns shrink to leave one scrollable, and the current column
// moves back into range. Example: count 3 with col_ 4 and one fixed column gives col_ 2. Added
// columns get defaultColWidth_.
void TCustomGrid::SetColCount(int32_t count) {
    if (count < 1) count = 1;
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    if (fixedCols_ >= count) fixedCols_ = count - 1;
    if (col_ >= count) col_ = count - 1;
    if (col_ < fixedCols_) col_ = fixedCols_;
    anchor_.X = std::min(anchor_.X, count - 1);
    ClampTopLeft();
}

void TCustomGrid::SetRowCount(int32_t count) {
    if (count < 1) count = 1;
    rowCount_ = count;
    // Heights of removed rows are dropped, so rows added again later start at the default height.
    rowHeights_.erase(rowHeights_.lower_bound(count), rowHeights_.end());
    if (fixedRows_ >= count) fixedRows_ = count - 1;
    if (row_ >= count) row_ = count - 1;
    if (row_ < fixedRows_) row_ = fixedRows_;
    anchor_.Y = std::min(anchor_.Y, count - 1);
    ClampTopLeft();
}

void TCustomGrid::SetFixedCols(int32_t count) {
    // The current column and the anchor are pushed out of the fixed area, where they may not
    // stand.
    fixedCols_ = std::clamp(count, 0, ColCount() - 1);
    col_ = std::max(col_, fixedCols_);
    anchor_.X = std::max(anchor_.X, fixedCols_);
    ClampTopLeft();
}

void TCustomGrid::SetFixedRows(int32_t count) {
    fixedRows_ = std::clamp(count, 0, rowCount_ - 1);
    row_ = std::max(row_, fixedRows_);
    anchor_.Y = std::max(anchor_.Y, fixedRows_);
    ClampTopLeft();
}

int32_t TCustomGrid::ColWidth(int32_t column) const {
    if (column < 0 || column >= ColCount()) return 0;
    return colWidths_[static_cast<size_t>(column)];
}

void TCustomGrid::SetColWidth(int32_t column, int32_t width) {
    if (column < 0 || column >= ColCount()) IndexError();
    if (colWidths_[static_cast<size_t>(column)] == width) return;
    // A negative width is stored as 0.
    colWidths_[static_cast<size_t>(column)] = std::max(0, width);
    UpdateScrollBars();
    viewport()->update();
}

int32_t TCustomGrid::RowHeight(int32_t row) const {
    if (row < 0 || row >= rowCount_) return 0;
    const auto it = rowHeights_.find(row);
    return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

void TCustomGrid::SetRowHeight(int32_t row, int32_t height) {
    if (row < 0 || row >= rowCount_) IndexError();
    // A height equal to the default removes the entry, so the map holds only rows that differ from
    // it.
    if (height == defaultRowHeight_)
        rowHeights_.erase(row);
    else
        rowHeights_[row] = std::max(0, height);
    UpdateScrollBars();
    viewport()->update();
}

void TCustomGrid::SetDefaultColWidth(int32_t width) {
    defaultColWidth_ = std::max(0, width);
    // Every column, old and new, takes the new default, so earlier custom widths are lost.
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    UpdateScrollBars();
    viewport()->update();
}

void TCustomGrid::SetDefaultRowHeight(int32_t height) {
    defaultRowHeight_ = std::max(0, height);
    // Clearing the map gives every row the new default height.
    rowHeights_.clear();
    ClampTopLeft();
    viewport()->update();
}

void TCustomGrid::MoveColRow(int32_t column, int32_t row, bool moveAnchor, bool show) {
    // SelectCell may refuse the move; then neither the current cell nor the anchor changes. With
    // show set, the view scrolls until the cell shows in full.
    if (column < 0 || row < 0 || column >= ColCount() || row >= rowCount_) IndexError();
    if (!SelectCell(column, row)) return;
    col_ = column;
    row_ = row;
    if (moveAnchor) anchor_ = GridCoord(column, row);
    if (show) ScrollInView(column, row);
    viewport()->update();
}

int64_t TCustomGrid::FixedWidth() const {
    // Fixed widths and heights are summed in 64 bits, so columns or rows that together overflow 32
    // bits still compare correctly with the client.
    int64_t w = 0;
    for (int32_t c = 0; c < fixedCols_; ++c) w += ColWidth(c);
    return w;
}

int64_t TCustomGrid::FixedHeight() const {
    int64_t h = 0;
    for (int32_t r = 0; r < fixedRows_; ++r) h += RowHeight(r);
    return h;
}

int32_t TCustomGrid::ClientWidth() const {
    return viewport()->width();
}
int32_t TCustomGrid::ClientHeight() const {
    return viewport()->height();
}

int32_t TCustomGrid::VisibleRowCount() const {
    // The room is the client height less the fixed rows; when the fixed rows fill it, the room is
    // negative and no row counts.
    return CountShowingInFull(topRow_, rowCount_, int64_t{ClientHeight()} - FixedHeight(),
                              [this](int32_t r) { return RowHeight(r); });
}

int32_t TCustomGrid::VisibleColCount() const {
    return CountShowingInFull(leftCol_, ColCount(), int64_t{ClientWidth()} - FixedWidth(),
                              [this](int32_t c) { return ColWidth(c); });
}

int32_t TCustomGrid::MaxTopRow() const {
    // The largest top row is the one from which the last row still shows in full. Example: ten
    // rows of 20 with one fixed row in a client of 70 leave a room of 50, so the top row may reach
    // 8.
    const int32_t last = rowCount_ - 1;
    const int32_t first =
        FirstShowingInFull(last, fixedRows_, int64_t{ClientHeight()} - FixedHeight(),
                           [this](int32_t r) { return RowHeight(r); });
    return std::clamp(first, fixedRows_, std::max(fixedRows_, last));
}

int32_t TCustomGrid::MaxLeftCol() const {
    const int32_t last = ColCount() - 1;
    const int32_t first =
        FirstShowingInFull(last, fixedCols_, int64_t{ClientWidth()} - FixedWidth(),
                           [this](int32_t c) { return ColWidth(c); });
    return std::clamp(first, fixedCols_, std::max(fixedCols_, last));
}

void TCustomGrid::SetTopRow(int32_t row) {
    // Clamped to the scrollable range; an unchanged row returns early, so TopLeftChanged fires
    // only on a real move.
    row = std::clamp(row, fixedRows_, MaxTopRow());
    if (row == topRow_) return;
    topRow_ = row;
    UpdateScrollBars();
    viewport()->update();
    TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int32_t column) {
    column = std::clamp(column, fixedCols_, MaxLeftCol());
    if (column == leftCol_) return;
    leftCol_ = column;
    UpdateScrollBars();
    viewport()->update();
    TopLeftChanged();
}

void TCustomGrid::ClampTopLeft() {
    // Run after anything that can change the largest top row or left column; the bars and the view
    // are refreshed each time, and TopLeftChanged only when either value moved.
    const int32_t top = std::clamp(topRow_, fixedRows_, MaxTopRow());
    const int32_t left = std::clamp(leftCol_, fixedCols_, MaxLeftCol());
    const bool changed = top != topRow_ || left != leftCol_;
    topRow_ = top;
    leftCol_ = left;
    UpdateScrollBars();
    viewport()->update();
    if (changed) TopLeftChanged();
}

void TCustomGrid::ScrollInView(int32_t column, int32_t row) {
    // Fixed rows and columns never scroll. A line above or left of the view becomes the top or
    // left one; a line below or right raises the top or left line just enough to show it in full,
    // and never lowers it.
    if (row >= fixedRows_) {
        if (row < topRow_) {
            SetTopRow(row);
        } else {
            // Scroll down until the row is fully visible.
            const int32_t first =
                FirstShowingInFull(row, fixedRows_, int64_t{ClientHeight()} - FixedHeight(),
                                   [this](int32_t r) { return RowHeight(r); });
            if (first > topRow_) SetTopRow(first);
        }
    }
    if (column >= fixedCols_) {
        if (column < leftCol_) {
            SetLeftCol(column);
        } else {
            const int32_t first =
                FirstShowingInFull(column, fixedCols_, int64_t{ClientWidth()} - FixedWidth(),
                                   [this](int32_t c) { return ColWidth(c); });
            if (first > leftCol_) SetLeftCol(first);
        }
    }
}

TRect TCustomGrid::CellRect(int32_t column, int32_t row) const {
    // An empty TRect means the cell is out of range or not in view. Example: a client 100 wide,
    // fixed width 30, leftCol_ 2 and columns of 40 put column 2 at 30 and column 3 at 70, while
    // column 4 would start at 110 and is hidden. A cell that starts inside the client may reach
    // past it.
    if (column < 0 || row < 0 || column >= ColCount() || row >= rowCount_) return {};
    // A fixed cell that begins beyond the client is as hidden as a scrolled one.
    int64_t x = 0;
    if (column < fixedCols_) {
        for (int32_t c = 0; c < column; ++c) x += ColWidth(c);
        if (x >= ClientWidth()) return {};
    } else {
        if (column < leftCol_) return {};
        x = FixedWidth();
        for (int32_t c = leftCol_; c < column && x < ClientWidth(); ++c) x += ColWidth(c);
        if (x >= ClientWidth()) return {};
    }
    int64_t y = 0;
    if (row < fixedRows_) {
        for (int32_t r = 0; r < row; ++r) y += RowHeight(r);
        if (y >= ClientHeight()) return {};
    } else {
        if (row < topRow_) return {};
        y = FixedHeight();
        for (int32_t r = topRow_; r < row && y < ClientHeight(); ++r) y += RowHeight(r);
        if (y >= ClientHeight()) return {};
    }
    // The far edges of a cell wider or higher than the type can hold stop at its end.
    auto edge = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    return TRect{edge(x), edge(y), edge(x + ColWidth(column)), edge(y + RowHeight(row))};
}

TGridCoord TCustomGrid::MouseCoord(int32_t x, int32_t y) const {
    TGridCoord result{-1, -1};
    // Columns: fixed ones from the left edge, the others from LeftCol on, also past the
    // visible area (a captured pointer may lie outside the window).
    if (x < 0) {
        result.X = 0;
    } else {
        int64_t edge = 0;
        for (int32_t c = 0; c < fixedCols_ && result.X < 0; ++c) {
            edge += ColWidth(c);
            if (x < edge) result.X = c;
        }
        for (int32_t c = leftCol_; c < ColCount() && result.X < 0; ++c) {
            edge += ColWidth(c);
            if (x < edge) result.X = c;
        }
    }
    if (y < 0) {
        result.Y = 0;
    } else {
        int64_t edge = 0;
        for (int32_t r = 0; r < fixedRows_ && result.Y < 0; ++r) {
            edge += RowHeight(r);
            if (y < edge) result.Y = r;
        }
        for (int32_t r = topRow_; r < rowCount_ && result.Y < 0; ++r) {
            edge += RowHeight(r);
            if (y < edge) result.Y = r;
            if (edge > static_cast<int64_t>(y) + 1) break;
        }
    }
    return result;
}

TCustomGrid::DrawInfo TCustomGrid::CalcDrawInfo() const {
    DrawInfo info;
    info.GridExtentX = ClientWidth();
    info.GridExtentY = ClientHeight();
    // Fixed cells wider or higher than the client cover all of it.
    info.FixedBoundaryX = static_cast<int32_t>(std::min<int64_t>(FixedWidth(), info.GridExtentX));
    info.FixedBoundaryY = static_cast<int32_t>(std::min<int64_t>(FixedHeight(), info.GridExtentY));
    int64_t x = info.FixedBoundaryX;
    for (int32_t c = leftCol_; c < ColCount() && x < info.GridExtentX; ++c) x += ColWidth(c);
    int64_t y = info.FixedBoundaryY;
    for (int32_t r = topRow_; r < rowCount_ && y < info.GridExtentY; ++r) y += RowHeight(r);
    info.GridBoundaryX = static_cast<int32_t>(std::min<int64_t>(x, info.GridExtentX));
    info.GridBoundaryY = static_cast<int32_t>(std::min<int64_t>(y, info.GridExtentY));
    return info;
}

void TCustomGrid::SetOptions(uint32_t options) {
    options_ = options;
    // With thumb tracking, the grid scrolls while the thumb is dragged, not only when it is let
    // go.
    verticalScrollBar()->setTracking(options & goThumbTracking);
    horizontalScrollBar()->setTracking(options & goThumbTracking);
}

void TCustomGrid::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    viewport()->update();
}

void TCustomGrid::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    viewport()->setCursor(QCursor(ToQtCursor(cursor)));
}

bool TCustomGrid::IsKeyDown(int virtualKey) const {
    // Only the left button and Shift are known, both from the last mouse or key event; any other
    // key answers false.
    if (virtualKey == VK_LBUTTON) return leftDown_;
    if (virtualKey == VK_SHIFT) return modifiers_ & Qt::ShiftModifier;
    return false;
}

void TCustomGrid::UpdateScrollBars() {
    updatingBars_ = true;
    QScrollBar* v = verticalScrollBar();
    v->setRange(fixedRows_, MaxTopRow());
    // The page step is at least 1, even when no scrollable line fits in full.
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setValue(topRow_);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(fixedCols_, MaxLeftCol());
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setValue(leftCol_);
    updatingBars_ = false;
}

// The grid draws from topRow_ and leftCol_, so Qt's pixel scrolling is replaced by a repaint.
void TCustomGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

void TCustomGrid::Paint(TCanvas&) {
    // The plain grid: each visible cell through DrawCell.
    std::vector<int32_t> rows;
    std::vector<int32_t> cols;
    // Fixed lines first, then scrollable ones until the first whose CellRect is empty; each cell
    // then gets DrawCell with its CellRect.
    for (int32_t r = 0; r < fixedRows_; ++r) rows.push_back(r);
    for (int32_t r = topRow_; r < rowCount_ && CellRect(0, r) != TRect{}; ++r) rows.push_back(r);
    for (int32_t c = 0; c < fixedCols_; ++c) cols.push_back(c);
    for (int32_t c = leftCol_; c < ColCount() && CellRect(c, 0) != TRect{}; ++c) cols.push_back(c);
    for (int32_t r : rows)
        for (int32_t c : cols) DrawCell(c, r, CellRect(c, r));
}

// Hooks for subclasses: by default a cell draws nothing and every move is allowed.
void TCustomGrid::DrawCell(int32_t, int32_t, const TRect&) {}

bool TCustomGrid::SelectCell(int32_t, int32_t) {
    return true;
}

QPoint TCustomGrid::PointerPos() const {
    // The pointer in viewport coordinates, for timer ticks, which carry no position.
    return viewport()->mapFromGlobal(QCursor::pos());
}

TShiftState TCustomGrid::ShiftFromEvent(Qt::KeyboardModifiers modifiers,
                                        Qt::MouseButtons buttons) const {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

void TCustomGrid::StopSelecting() {
    selecting_ = false;
    selectionTimer_.stop();
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    // Focus is taken for any button, but only the left one selects; a press on a fixed cell starts
    // no drag.
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    if (button != TMouseButton::mbLeft) return;
    if (shift & ssDouble) {
        DblClick();
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < fixedCols_ || cell.Y < fixedRows_) return;
    selecting_ = true;
    selectionTimer_.start();
    MoveColRow(cell.X, cell.Y, true, true);
}

void TCustomGrid::MouseMove(TShiftState, int32_t x, int32_t y) {
    if (!selecting_) return;
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell.X < ColCount() && cell.Y < rowCount_ &&
        !(cell == anchor_))
        // No range selection here: the anchor follows the current cell, so a drag back onto
        // the pressed cell moves there too.
        MoveColRow(cell.X, cell.Y, true, true);
}

void TCustomGrid::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
    // Any button's release ends the drag and stops the timer.
    StopSelecting();
}

void TCustomGrid::WMTimer() {
    GridTimedScroll();
}

void TCustomGrid::GridTimedScroll() {
    // Scrolls toward the pointer when it lies left of or above the fixed boundary, or at or past
    // the edge of the last column or row that shows in full. Example: fixed boundary 30 and three
    // fully visible columns of 40 put the right edge at 150, so a pointer at 150 scrolls one
    // column right.
    if (!selecting_) return;
    const QPoint p = PointerPos();
    const DrawInfo info = CalcDrawInfo();
    // Right and bottom edges of the last fully visible column and row.
    int64_t right = info.FixedBoundaryX;
    for (int32_t c = leftCol_; c < leftCol_ + VisibleColCount(); ++c) right += ColWidth(c);
    int64_t bottom = info.FixedBoundaryY;
    for (int32_t r = topRow_; r < topRow_ + VisibleRowCount(); ++r) bottom += RowHeight(r);
    int32_t dc = 0;
    int32_t dr = 0;
    if (p.x() < info.FixedBoundaryX)
        dc = -1;
    else if (p.x() >= right)
        dc = 1;
    if (p.y() < info.FixedBoundaryY)
        dr = -1;
    else if (p.y() >= bottom)
        dr = 1;
    if (dc == 0 && dr == 0) return;
    // The view scrolls by one cell and the current cell follows it by one.
    if (dr != 0) SetTopRow(topRow_ + dr);
    if (dc != 0) SetLeftCol(leftCol_ + dc);
    // The current cell moves even when SetTopRow or SetLeftCol could scroll no further, until it
    // reaches the grid's edge.
    const int32_t c = std::clamp(col_ + dc, fixedCols_, ColCount() - 1);
    const int32_t r = std::clamp(row_ + dr, fixedRows_, rowCount_ - 1);
    if (c != col_ || r != row_) MoveColRow(c, r, true, true);
}

bool TCustomGrid::DoMouseWheelDown(TShiftState, QPoint) {
    // The wheel moves the current cell by one row, not the view; the view follows through
    // MoveColRow. Returning true marks the wheel as handled.
    if (row_ + 1 < rowCount_) MoveColRow(col_, row_ + 1, true, true);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState, QPoint) {
    if (row_ - 1 >= fixedRows_) MoveColRow(col_, row_ - 1, true, true);
    return true;
}

void TCustomGrid::KeyDown(int, TShiftState) {}

void TCustomGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // The background is filled in the grid's color before the cells draw; the canvas holds the
    // painter only during Paint, and the caret is drawn last, above the cells.
    painter.fillRect(viewport()->rect(), ToQColor(color_));
    canvas_.SetPainter(&painter);
    canvas_.Font = font();
    Guarded([this] { Paint(canvas_); });
    canvas_.SetPainter(nullptr);
    caret_->Paint(painter);
}

void TCustomGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Guarded([this] {
        // A larger client may lower the largest top row and left column, so the top-left is
        // clamped before Resize.
        ClampTopLeft();
        Resize();
    });
}

void TCustomGrid::mousePressEvent(QMouseEvent* event) {
    // Modifiers and the left button are recorded before the handler runs, so IsKeyDown answers for
    // this event.
    modifiers_ = event->modifiers();
    if (event->button() == Qt::LeftButton) leftDown_ = true;
    const TMouseButton button = ButtonOf(event->button());
    const QPoint p = PixelAt(event->position());
    Guarded([&] {
        MouseDown(button, ShiftFromEvent(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    if (event->button() == Qt::LeftButton) leftDown_ = true;
    const QPoint p = PixelAt(event->position());
    Guarded([&] {
        MouseDown(TMouseButton::mbLeft,
                  ShiftFromEvent(event->modifiers(), event->buttons()) | ssDouble, p.x(), p.y());
    });
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    // Taken from the buttons held, so a release missed elsewhere is corrected on the next move.
    leftDown_ = event->buttons() & Qt::LeftButton;
    const QPoint p = PixelAt(event->position());
    Guarded([&] { MouseMove(ShiftFromEvent(event->modifiers(), event->buttons()), p.x(), p.y()); });
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* event) {
    modifiers_ = event->modifiers();
    if (event->button() == Qt::LeftButton) leftDown_ = false;
    const TMouseButton button = ButtonOf(event->button());
    const QPoint p = PixelAt(event->position());
    Guarded([&] {
        MouseUp(button, ShiftFromEvent(event->modifiers(), event->buttons()), p.x(), p.y());
    });
}

void TCustomGrid::wheelEvent(QWheelEvent* event) {
    modifiers_ = event->modifiers();
    // Only the vertical wheel counts; a horizontal-only turn returns without accepting the event.
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    const TShiftState shift = ShiftFromEvent(event->modifiers(), event->buttons());
    const QPoint p = PixelAt(event->position());
    Guarded([&] {
        if (delta < 0)
            DoMouseWheelDown(shift, p);
        else
            DoMouseWheelUp(shift, p);
    });
    event->accept();
}

void TCustomGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    Guarded([this] { WMSetFocus(); });
}

void TCustomGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // A release outside the widget may never arrive, so the drag and the left button state end
    // here.
    leftDown_ = false;
    StopSelecting();
    Guarded([this] { WMKillFocus(); });
}

void TCustomGrid::keyPressEvent(QKeyEvent* event) {
    modifiers_ = event->modifiers();
    Guarded([&] {
        KeyDown(event->key(), ShiftFromEvent(event->modifiers(), Qt::NoButton));
        // KeyDown gets the key code and KeyPress the typed text, in that order.
        if (!event->text().isEmpty()) KeyPress(event->text());
    });
}

bool TCustomGrid::focusNextPrevChild(bool next) {
    // When the grid wants Tab, returning false keeps the focus here and lets the key reach
    // keyPressEvent.
    if (GetDlgCode() & DLGC_WANTTAB) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}
