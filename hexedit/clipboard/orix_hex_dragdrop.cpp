// Drag and drop of TOrixHexEditorEx: the drop target on the viewport's drag events, the effect
// rule, the placement of dropped bytes and the drag source in the mouse handlers.
#include "orix_hex_dragdrop.h"

#include "orix_hex_editor_ex.h"
#include "sysutils.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <cstdlib>

namespace {

const char* const kDataDropped = "Data dropped";
const char* const kDataMoved = "Data moved";

TShiftState KeysOf(const QDropEvent& event) {
    TShiftState keys = 0;
    if (event.modifiers() & Qt::ShiftModifier) keys |= ssShift;
    if (event.modifiers() & Qt::ControlModifier) keys |= ssCtrl;
    if (event.modifiers() & Qt::AltModifier) keys |= ssAlt;
    if (event.buttons() & Qt::LeftButton) keys |= ssLeft;
    return keys;
}

// Tells Qt the outcome of a drag event.
void Answer(QDropEvent& event, bool accepted, Qt::DropAction effect) {
    if (accepted && effect != Qt::IgnoreAction) {
        event.setDropAction(effect);
        event.accept();
    } else {
        event.setDropAction(Qt::IgnoreAction);
        event.ignore();
    }
}

} // namespace

// ---------------------------------------------------------------- drop target

TOrixHDropTarget::TOrixHDropTarget(TOrixHexEditorEx* editor) : FEditor(editor) {
    FScrollTimer.setInterval(TCustomGrid::kSelectionTimerMs);
    QObject::connect(&FScrollTimer, &QTimer::timeout, editor,
                     [this] { FEditor->Guarded([this] { ScrollStep(); }); });
}

TOrixHDropTarget::~TOrixHDropTarget() {
    FScrollTimer.stop();
    if (FActive) FEditor->viewport()->setAcceptDrops(false);
}

void TOrixHDropTarget::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    // Qt keeps the registration with the widget and carries it to whatever window the widget
    // is shown in, also when that window is made again.
    FEditor->viewport()->setAcceptDrops(value);
    if (!value) StopMarker();
}

void TOrixHDropTarget::ShowMarker(QPoint point) {
    FPoint = point;
    FEditor->ShowDragCell(point.x(), point.y());
    if (!FScrollTimer.isActive()) FScrollTimer.start();
}

void TOrixHDropTarget::StopMarker() {
    FScrollTimer.stop();
    FEditor->HideDragCell();
}

bool TOrixHDropTarget::DragEnter(const QMimeData* data, TShiftState keys, Qt::DropActions allowed,
                                 QPoint point, Qt::DropAction& effect) {
    FOffered = -1;
    if (!FActive || !data || !FEditor->SupportsOLEData(data, effect, oleDrop)) {
        effect = Qt::IgnoreAction;
        return false;
    }
    FOffered = OfferedBytes(data);
    // Taken also where this position refuses the drop (the end of a fixed-size data, an action
    // the source does not allow): Qt sends no further moves over a widget that refused the
    // enter, so the pointer could not go on to a place that takes the drop.
    DragOver(keys, allowed, point, effect);
    return true;
}

void TOrixHDropTarget::DragOver(TShiftState keys, Qt::DropActions allowed, QPoint point,
                                Qt::DropAction& effect) {
    if (!FActive) {
        effect = Qt::IgnoreAction;
        return;
    }
    FEditor->ModifyOLEDropEffect(keys, allowed, effect);
    ShowMarker(point);
    Promise(effect);
}

void TOrixHDropTarget::Promise(Qt::DropAction& effect) const {
    // A source in another program takes this answer as the outcome of its drag (X11 tells it
    // nothing else in time): no move is promised that the drop may carry out only in part or
    // not at all. Data other than the control's own block may go through the format chooser,
    // which the user may cancel.
    if (effect == Qt::IgnoreAction) return;
    if (FEditor->IsDragging() && effect == Qt::MoveAction) return; // moves inside, keeps the size
    if (FEditor->IsFileSizeFixed() && FEditor->DropPosition() >= FEditor->GetDataSize()) {
        effect = Qt::IgnoreAction;
        return;
    }
    const int64_t taken = FEditor->WholeUnitsOf(FOffered);
    // Less than one unit: the drop would place nothing.
    if (FOffered >= 0 && taken == 0) {
        effect = Qt::IgnoreAction;
        return;
    }
    FEditor->KeepSourceUnlessTakenWhole(FOffered, taken, effect);
}

int64_t TOrixHDropTarget::OfferedBytes(const QMimeData* data) const {
    if (FEditor->OLEFormat(oleDrop) != CF_HEXEDITOR) return -1;
    // A block of this program is measured without rendering it.
    if (const auto* own = qobject_cast<const TOrixHDataObject*>(data)) return own->Size();
    return static_cast<int64_t>(MimeFormatToBytes(data, CF_HEXEDITOR).size());
}

void TOrixHDropTarget::DragLeave() {
    StopMarker();
}

bool TOrixHDropTarget::Drop(const QMimeData* data, TShiftState keys, Qt::DropActions allowed,
                            QPoint point, Qt::DropAction& effect) {
    (void)point; // the bytes go where the marker is
    FScrollTimer.stop();
    const QPointer<TOrixHexEditorEx> editor(FEditor);
    struct HideMarker {
        const QPointer<TOrixHexEditorEx>& editor;
        ~HideMarker() {
            if (editor) editor->HideDragCell();
        }
    } hide{editor};
    if (!FActive || !data || !FEditor->SupportsOLEData(data, effect, oleDrop)) {
        effect = Qt::IgnoreAction;
        return false;
    }
    FEditor->ModifyOLEDropEffect(keys, allowed, effect);
    if (effect == Qt::IgnoreAction) return false;
    try {
        // The drop's data lives until its event has been handled.
        return FEditor->InsertOLEData([data] { return data; }, effect, oleDrop);
    } catch (const std::exception& e) {
        TCustomGrid::ReportException()(e);
        effect = Qt::IgnoreAction;
        return false;
    }
}

void TOrixHDropTarget::ScrollStep() {
    if (!FActive || !FEditor->FDropMarkShown) {
        FScrollTimer.stop();
        return;
    }
    FEditor->ShowDragCell(FPoint.x(), FPoint.y());
}

// ---------------------------------------------------------------- the control's side

void TOrixHexEditorEx::SetOleDragDrop(bool value) {
    if (value == FOleDragDrop) return;
    FOleDragDrop = value;
    FDropTarget->SetActive(value);
}

void TOrixHexEditorEx::ModifyOLEDropEffect(TShiftState keyState, Qt::DropActions allowed,
                                           Qt::DropAction& effect) {
    Qt::DropAction wanted = Qt::CopyAction;
    if (FIsDragging) {
        if (!ReadOnlyView && !(keyState & ssCtrl)) wanted = Qt::MoveAction;
    } else if ((keyState & ssShift) && !ReadOnlyView) {
        // A file list is never moved: the file manager would delete the files. Its link
        // inserts the names.
        wanted = FOLEFormats[oleDrop] == CF_HDROP ? Qt::LinkAction : Qt::MoveAction;
    }
    if (allowed & wanted)
        effect = wanted;
    else if (allowed & Qt::CopyAction)
        effect = Qt::CopyAction;
    else
        effect = Qt::IgnoreAction;
}

void TOrixHexEditorEx::KeepSourceUnlessTakenWhole(int64_t offered, int64_t taken,
                                                  Qt::DropAction& effect) const {
    if (effect != Qt::MoveAction) return;
    // Other formats may have lost bytes on the way in (text ends at its first NUL); onto a fixed
    // size a drop only overwrites; whole units leave a rest behind.
    const bool whole = FOLEFormats[oleDrop] == CF_HEXEDITOR && !IsFileSizeFixed() && offered > 0 &&
                       taken == offered;
    if (!whole) effect = Qt::CopyAction;
}

bool TOrixHexEditorEx::DropOntoDraggedRange(Qt::DropAction& effect) {
    if (!FIsDragging || FSelAnchor == -1 || FSelFirst != FDragFirst || GetSelCount() != FDragCount)
        return false;
    // The marker moves a point inside the selection to its start; a point behind a last
    // partial unit is cut back into it.
    const int32_t pos = DropPosition();
    if (pos < 0 || !IsSelected(pos)) return false;
    // Read back, the bytes would be cut to whole units and a last partial unit would be lost
    // when they replace the selection. Copied or moved onto themselves, they stay as they are.
    if (effect == Qt::MoveAction) FDataMovedInternally = true;
    return true;
}

bool TOrixHexEditorEx::PlaceDroppedData(const std::string& bytes, int64_t offered,
                                        Qt::DropAction& effect) {
    const int32_t pos = DropPosition();
    if (pos < 0 || bytes.empty()) return false;
    const auto count = static_cast<int32_t>(bytes.size());
    if (FIsDragging && effect == Qt::MoveAction) {
        // Only the very range the drag took can move; anything else arrives as a copy.
        if (count == FDragCount && FSelAnchor != -1 && FSelFirst == FDragFirst &&
            GetSelCount() == FDragCount) {
            MoveDraggedData(bytes, pos);
            return true;
        }
        effect = Qt::CopyAction;
    }
    const int32_t size = GetDataSize();
    int32_t placed = count;
    if (pos >= size) {
        // No room behind the end of a fixed-size data.
        if (IsFileSizeFixed()) return false;
        AppendBuffer(bytes.data(), count, kDataDropped, true);
    } else if (!IsFileSizeFixed()) {
        if (IsSelected(pos))
            ReplaceSelection(bytes.data(), count, kDataDropped, true);
        else
            InsertBuffer(bytes.data(), count, pos, kDataDropped, true);
    } else if (GetSelCount() > 0 && IsSelected(pos)) {
        ReplaceSelection(bytes.data(), count, kDataDropped, true);
    } else {
        placed = Replace(bytes.data(), pos, count, count, kDataDropped, false);
    }
    KeepSourceUnlessTakenWhole(offered, placed, effect);
    return placed > 0;
}

void TOrixHexEditorEx::MoveDraggedData(const std::string& bytes, int32_t pos) {
    const auto count = static_cast<int32_t>(bytes.size());
    const int32_t first = FDragFirst;
    FDataMovedInternally = true;
    // Anywhere from the range's start to just behind it, the bytes stay where they are.
    if (pos >= first && pos <= first + count) return;
    const QScopedValueRollback<bool> override(FSizeChangeOverride, true);
    // Inside an open undo group nothing is recorded and the group is the move's one step; a
    // failure is taken back from a copy of the bytes the move touches instead of by records.
    const bool grouped = FUndoStore->UpdateLevel() > 0;
    const int32_t records = FUndoStore->RecordCount();
    const int32_t size = GetDataSize();
    const int32_t lo = std::min(pos, first), hi = std::max(pos, first + count);
    std::string touched;
    if (grouped) {
        touched.resize(static_cast<size_t>(hi - lo));
        ReadBuffer(touched.data(), lo, hi - lo);
    }
    const bool modified = FModifiedFlag, groupChanged = FUndoGroupChanged;
    const bool unrecorded = FUnrecordedChange;
    try {
        // The copy first: whatever fails after it, no byte is lost.
        InsertBuffer(bytes.data(), count, pos, kDataDropped, true);
        const int32_t from = pos < first ? first + count : first;
        SetSelection(from, from, from + count - 1);
        DeleteSelection("");
    } catch (...) {
        // Back to the data as it was before the drop.
        try {
            if (grouped) {
                // Behind the touched bytes lies the old rest of the data, moved up by the copy
                // when the removal did not happen.
                if (GetDataSize() != size) MoveFileMem(hi + count, hi, size - hi);
                FDataStore.SetSize(size);
                FDataStore.WriteBufferAt(touched.data(), lo, hi - lo);
                FModifiedFlag = modified;
                FUndoGroupChanged = groupChanged;
                FUnrecordedChange = unrecorded;
                CalcSizes();
                MoveCaretTo(first, GetInCharField());
                SetSelection(first, first, first + count - 1);
                viewport()->update();
            } else {
                for (int32_t n = FUndoStore->RecordCount() - records; n > 0; --n)
                    if (!FUndoStore->Undo()) break;
                FUndoStore->ResetRedo();
            }
        } catch (...) {
        }
        throw;
    }
    if (!grouped) CombineUndo(2, kDataMoved);
    const int32_t at = pos > first ? pos - count : pos;
    MoveCaretTo(at + count - 1, GetInCharField());
    SetSelection(at, at, at + count - 1);
    viewport()->update();
    SelectionChanged();
}

// ---------------------------------------------------------------- drag source

int32_t TOrixHexEditorEx::DragThreshold() {
    return QApplication::startDragDistance();
}

TOrixHexEditorEx::TDragExec& TOrixHexEditorEx::DragExec() {
    static TDragExec exec = [](QDrag* drag, Qt::DropActions allowed, Qt::DropAction preferred) {
        return drag->exec(allowed, preferred);
    };
    return exec;
}

void TOrixHexEditorEx::ArmDrag(TMouseButton button, int32_t x, int32_t y) {
    if (!FOleDragDrop || button != TMouseButton::mbLeft) return;
    if (!CursorOverSelection(x, y) || Selecting()) return;
    FMaybeDrag = true;
    FIsDragging = false;
    FDragStartX = x;
    FDragStartY = y;
}

void TOrixHexEditorEx::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    TCustomOrixHexEditor::MouseMove(shift, x, y);
    if (!FOleDragDrop || !(shift & ssLeft) || FIsDragging || !FMaybeDrag) return;
    if (!CursorOverSelection(x, y) || Selecting()) return;
    const int32_t threshold = DragThreshold();
    if (std::abs(x - FDragStartX) >= threshold || std::abs(y - FDragStartY) >= threshold)
        StartOLEDrag();
}

void TOrixHexEditorEx::StartOLEDrag() {
    FMaybeDrag = false;
    FIsDragging = true;
    FDataMovedInternally = false;
    FDragFirst = FSelFirst;
    FDragCount = GetSelCount();
    const QPointer<TOrixHexEditorEx> self(this);
    struct Reset {
        const QPointer<TOrixHexEditorEx>& editor;
        ~Reset() {
            if (!editor) return;
            editor->FIsDragging = false;
            editor->FDataMovedInternally = false;
            editor->FResetSelOnMouseUp = false;
            editor->FDragFirst = -1;
            editor->FDragCount = 0;
            editor->FDropTarget->StopMarker();
            // The loop took the button's release.
            editor->ButtonReleasedElsewhere();
        }
    } reset{self};
    const int32_t first = FDragFirst, count = FDragCount;
    // The drag owns the data object. It is no child of the control, which the loop may see
    // destroyed while the platform still serves the data.
    TOrixHDataObject* object = TOrixHDataObject::CreateFromStream(
        &FDataStore, first, count, CutUtf8(ExtractFileName(FDocumentName), 255),
        FClipboardAsHexText, GetSwapNibbles());
    auto* drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(object);
    const Qt::DropActions allowed =
        ReadOnlyView ? Qt::DropActions(Qt::CopyAction) : (Qt::CopyAction | Qt::MoveAction);
    const Qt::DropAction result =
        DragExec()(drag, allowed, ReadOnlyView ? Qt::CopyAction : Qt::MoveAction);
    if (!self || result != Qt::MoveAction || FDataMovedInternally) return;
    // Moved to another program: the bytes go here, when they are still the dragged ones.
    if (ReadOnlyView || IsFileSizeFixed()) return;
    if (FSelAnchor == -1 || FSelFirst != first || GetSelCount() != count) return;
    DeleteSelection("");
}

// ---------------------------------------------------------------- Qt's drag events

void TOrixHexEditorEx::dragEnterEvent(QDragEnterEvent* event) {
    Qt::DropAction effect = event->proposedAction();
    bool accepted = false;
    Guarded([&] {
        accepted =
            FDropTarget->DragEnter(event->mimeData(), KeysOf(*event), event->possibleActions(),
                                   PixelAt(event->position()), effect);
    });
    // Accepted data keeps the moves coming, even where the drop itself is refused.
    event->setDropAction(accepted ? effect : Qt::IgnoreAction);
    event->setAccepted(accepted);
}

void TOrixHexEditorEx::dragMoveEvent(QDragMoveEvent* event) {
    Qt::DropAction effect = event->proposedAction();
    Guarded([&] {
        FDropTarget->DragOver(KeysOf(*event), event->possibleActions(), PixelAt(event->position()),
                              effect);
    });
    Answer(*event, true, effect);
}

void TOrixHexEditorEx::dragLeaveEvent(QDragLeaveEvent* event) {
    Guarded([&] { FDropTarget->DragLeave(); });
    event->accept();
}

void TOrixHexEditorEx::dropEvent(QDropEvent* event) {
    Qt::DropAction effect = event->proposedAction();
    bool placed = false;
    Guarded([&] {
        placed = FDropTarget->Drop(event->mimeData(), KeysOf(*event), event->possibleActions(),
                                   PixelAt(event->position()), effect);
    });
    Answer(*event, placed, effect);
}
