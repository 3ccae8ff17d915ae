// Drag and drop of the hex editor on the offscreen platform: the drop target, the effect rule,
// the placement of dropped bytes and the drag source, whose loop the tests replace.
#include "clipboard_test_env.h"
#include "orix_hex_dragdrop.h"

#include <QDragEnterEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <set>
#include <stdexcept>

namespace {

// Opens the mouse handlers and the drag state to the tests.
class DndEditor : public TOrixHexEditorEx {
public:
    using TOrixHexEditorEx::FDataMovedInternally;
    using TOrixHexEditorEx::FIsDragging;
    using TOrixHexEditorEx::MouseDown;
    using TOrixHexEditorEx::MouseMove;
    using TOrixHexEditorEx::MouseUp;
};

// Each fixture owns one shown editor, 700 pixels wide, with drag and drop switched on and loaded
// with Pattern(bytes). Exceptions that event handlers pass to TCustomGrid::ReportException are
// collected in reported, so a test can check them. The destructor puts back the real drag loop and
// a reporter that fails the test, because both hooks are process-wide and would otherwise carry
// into the next test. The scroll test passes a smaller height so that the rows overflow the
// viewport.
struct DndFixture {
    std::unique_ptr<DndEditor> editor;
    std::vector<std::string> reported;
    explicit DndFixture(size_t bytes, int height = 360) {
        TestApp();
        // The lambda captures this, so it may only live as long as the fixture; the destructor
        // replaces it before the fixture is gone.
        TCustomGrid::ReportException() = [this](const std::exception& e) {
            reported.push_back(e.what());
        };
        editor = std::make_unique<DndEditor>();
        editor->resize(700, height);
        LoadBytes(*editor, Pattern(bytes));
        // This must come before the drop tests: a control built fresh has drag and drop off and a
        // viewport that refuses drops, as the first DropTarget test checks.
        editor->SetOleDragDrop(true);
        editor->show();
        // Runs the pending show and resize events, so that cell rectangles measured afterwards
        // match the painted grid.
        QApplication::processEvents();
    }
    ~DndFixture() {
        // Hands the drag straight to QDrag::exec again, so a later test that sets no loop of its
        // own gets Qt's real one.
        TOrixHexEditorEx::DragExec() = [](QDrag* drag, Qt::DropActions allowed,
                                          Qt::DropAction preferred) {
            return drag->exec(allowed, preferred);
        };
        // From here on, any exception a handler reports after this fixture is gone fails the test
        // instead of writing to a destroyed fixture.
        TCustomGrid::ReportException() = [](const std::exception& e) {
            ADD_FAILURE() << "exception in event handler: " << e.what();
        };
    }
    // Both operators let tests write f-> and *f as if the fixture were the editor itself.
    DndEditor& operator*() { return *editor; }
    DndEditor* operator->() { return editor.get(); }
};

// Puts a test's stand-in in place of the drag loop; it frees the drag as Qt would.
void SetDragLoop(std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed)> loop) {
    // The preferred action is dropped, so the replacement loop sees only the allowed actions. The
    // drag is wrapped in a unique_ptr, so it is freed when the loop returns and also when it
    // throws, as the raising case of OutcomeOfTheDragLoop does.
    TOrixHexEditorEx::DragExec() = [loop = std::move(loop)](QDrag* drag, Qt::DropActions allowed,
                                                            Qt::DropAction) {
        const std::unique_ptr<QDrag> owned(drag);
        return loop(*owned, allowed);
    };
}

// Maps a data position to its grid cell through GetCursorAtPos, then picks a point 2 pixels right
// of the cell's left edge and halfway down. For example, a cell with Left 100, Top 20 and Bottom
// 38 gives (102, 29).
QPoint CellPoint(TCustomOrixHexEditor& e, int pos) {
    const TGridCoord c = e.GetCursorAtPos(pos, false);
    const TRect r = e.CellRect(c.X, c.Y);
    return QPoint(r.Left + 2, (r.Top + r.Bottom) / 2);
}

// A point below the last data row.
QPoint BelowLastRow(TCustomOrixHexEditor& e) {
    // The point lies below the rows only while the data ends above the viewport's bottom, as it
    // does with the small data of these tests. There the target maps it to the end of the data:
    // position 20 of 20 bytes in the marker test.
    return QPoint(CellPoint(e, 0).x(), e.viewport()->height() - 4);
}

// The pattern bytes at the given indexes, then the extra bytes.
std::vector<uint8_t> PatternAt(std::initializer_list<int> indexes) {
    // Indexes of 0 or more read Pattern(64), so they must stay below 64. A negative index -i
    // yields the byte i: -1 gives 0x01 and -0xA1 gives 0xA1, which is how the dropped bytes A1 A2
    // A3 are written in the expectations.
    const std::vector<uint8_t> p = Pattern(64);
    std::vector<uint8_t> out;
    for (int i : indexes)
        out.push_back(i >= 0 ? p[static_cast<size_t>(i)] : static_cast<uint8_t>(-i));
    return out;
}

// The size is narrowed to int32_t for CreateFromBuffer. The caller owns the returned data. The
// drop target accepts it as data in the control's own format.
std::unique_ptr<QMimeData> OwnBlock(const std::string& bytes) {
    return std::unique_ptr<QMimeData>(TOrixHDataObject::CreateFromBuffer(
        bytes.data(), static_cast<int32_t>(bytes.size()), "", false, false));
}

// Enter at a point, then drop there: what a drag from elsewhere does. The drop is tried also
// when the enter was refused: it must refuse on its own. Promised is what the enter answered.
bool DragAndDrop(TOrixHexEditorEx& e, const QMimeData& data, QPoint at, TShiftState keys,
                 Qt::DropActions allowed, Qt::DropAction& effect,
                 Qt::DropAction* promised = nullptr) {
    // Starts from Copy, so a refused enter shows up as the change to IgnoreAction.
    effect = Qt::CopyAction;
    TOrixHDropTarget& target = e.DropTarget();
    const bool entered = target.DragEnter(&data, keys, allowed, at, effect);
    // Qt sends no leave after a refused enter: the marker must be gone already.
    if (!entered) {
        EXPECT_EQ(effect, Qt::IgnoreAction);
        EXPECT_EQ(e.DropPosition(), -1);
        // Puts a marker back, so that the drop below is tried with a marker present and has to
        // refuse by its own checks rather than because nothing was marked.
        e.ShowDragCell(at.x(), at.y()); // a marker to drop at
    }
    // The enter's answer is saved before effect is reset, so the drop's answer stays separate from
    // what the enter promised.
    if (promised) *promised = effect;
    effect = Qt::CopyAction;
    return target.Drop(&data, keys, allowed, at, effect);
}

// Presses on the selection and moves the pointer far enough to start the drag.
void StartDragAt(DndEditor& e, int pos) {
    // The press uses ssLeft on a cell inside the selection. The move goes exactly DragThreshold
    // pixels to the right, the least that starts a drag (StartsAtTheThreshold shows that one pixel
    // less starts none). The drag loop runs inside MouseMove, so any drop made by a replacement
    // loop is finished when this returns.
    const QPoint p = CellPoint(e, pos);
    e.MouseDown(TMouseButton::mbLeft, ssLeft, p.x(), p.y());
    e.MouseMove(ssLeft, p.x() + TOrixHexEditorEx::DragThreshold(), p.y());
}

// kCopyMove is what an editable control offers as a drag source; a read-only one offers only Copy
// (OutcomeOfTheDragLoop). kAll adds Link, which only file lists use, when Shift is held.
const Qt::DropActions kCopyMove = Qt::CopyAction | Qt::MoveAction;
const Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

} // namespace

TEST(DropTarget, AcceptsOnlyWhileSwitchedOnAndOnlyKnownFormats) {
    TestApp();
    {
        // A control built on its own, without the fixture, has drag and drop off and a viewport
        // that takes no drops.
        TOrixHexEditorEx fresh;
        EXPECT_FALSE(fresh.GetOleDragDrop());
        EXPECT_FALSE(fresh.viewport()->acceptDrops());
    }
    DndFixture f(16);
    auto own = OwnBlock("\x01\x02");
    Qt::DropAction effect = Qt::CopyAction;
    const QPoint at = CellPoint(*f, 4);
    EXPECT_TRUE(f->viewport()->acceptDrops());
    // With no keys and no drag of this control's own running, the enter answers Copy, as in the
    // DropEffect row {false, false, 0, false, kCopyMove}.
    EXPECT_TRUE(f->DropTarget().DragEnter(own.get(), 0, kCopyMove, at, effect));
    EXPECT_EQ(effect, Qt::CopyAction);
    // Clears the marker before the next enter starts.
    f->DropTarget().DragLeave();

    QMimeData unknown;
    unknown.setData("application/x-unknown", "zz");
    effect = Qt::CopyAction;
    EXPECT_FALSE(f->DropTarget().DragEnter(&unknown, 0, kCopyMove, at, effect));
    EXPECT_EQ(effect, Qt::IgnoreAction);
    // A drop without an accepted enter is refused as well, and the data keeps its 16 bytes.
    EXPECT_FALSE(f->DropTarget().Drop(&unknown, 0, kCopyMove, at, effect));
    EXPECT_EQ(f->GetDataSize(), 16);
    // A read-only view takes no drop.
    f->SetReadOnlyView(true);
    EXPECT_FALSE(DragAndDrop(*f, *own, at, 0, kCopyMove, effect));
    EXPECT_EQ(effect, Qt::IgnoreAction);
    f->SetReadOnlyView(false);

    // Switched off as the stored forms do it, through the property.
    ASSERT_TRUE(f->setProperty("OleDragDrop", false));
    EXPECT_FALSE(f->GetOleDragDrop());
    EXPECT_FALSE(f->viewport()->acceptDrops());
    effect = Qt::CopyAction;
    EXPECT_FALSE(DragAndDrop(*f, *own, at, 0, kCopyMove, effect));
    EXPECT_EQ(effect, Qt::IgnoreAction);
    EXPECT_EQ(DataOf(*f), Pattern(16));
    // And no drag starts.
    int loops = 0;
    SetDragLoop([&](QDrag&, Qt::DropActions) {
        ++loops;
        return Qt::IgnoreAction;
    });
    // The press at position 4 lies inside the selection 2..9, so only the switched-off property
    // can keep the loop from running.
    f->NewSelection(2, 9);
    StartDragAt(*f, 4);
    EXPECT_EQ(loops, 0);
}

TEST(DropTarget, PromisesAMoveOnlyOfItsOwnBlock) {
    // A source in another program deletes its data on the move the answer promised, and text
    // offered in several formats still has to pass the format chooser at the drop.
    DndFixture f(16);
    auto own = OwnBlock("\x01\x02");
    QMimeData text;
    text.setText(QStringLiteral("AB"));
    text.setHtml(QStringLiteral("<b>AB</b>"));
    const struct {
        const QMimeData* data;
        bool fixedSize;
        Qt::DropAction promised;
    } cases[] = {
        {own.get(), false, Qt::MoveAction},
        {&text, false, Qt::CopyAction},
        {&text, true, Qt::CopyAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "own " << (c.data == own.get()) << " fixed " << c.fixedSize);
        // Shift asks for a move. Data in the own format gets one, but text offered in several
        // formats gets only Copy, because the chooser still has to run at the drop. A fixed size
        // does not change that answer for the text.
        f->SetNoSizeChange(c.fixedSize);
        Qt::DropAction effect = Qt::CopyAction;
        ASSERT_TRUE(
            f->DropTarget().DragEnter(c.data, ssShift, kCopyMove, CellPoint(*f, 4), effect));
        EXPECT_EQ(effect, c.promised);
        effect = Qt::CopyAction;
        // The answer to the move over position 6 matches the enter's, so a source sees one promise
        // for the whole drag.
        f->DropTarget().DragOver(ssShift, kCopyMove, CellPoint(*f, 6), effect);
        EXPECT_EQ(effect, c.promised);
        f->DropTarget().DragLeave();
    }
    // Only enters, moves and leaves happened here, so no byte changed.
    EXPECT_EQ(DataOf(*f), Pattern(16));
}

TEST(DropTarget, QtDragEventsOfTheViewportReachIt) {
    DndFixture f(16);
    auto own = OwnBlock("\x01\x02");
    QWidget* view = f->viewport();
    // Real Qt events sent to the viewport check that the control's event handlers reach
    // TOrixHDropTarget. With no modifier the enter answers Copy.
    QDragEnterEvent enter(CellPoint(*f, 4), kCopyMove, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(CellPoint(*f, 6), kCopyMove, own.get(), Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_TRUE(move.isAccepted());
    // Shift turns the same data into a move, and the marker follows to position 6.
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_EQ(f->DropPosition(), 6);
    QDropEvent drop(QPointF(CellPoint(*f, 6)), kCopyMove, own.get(), Qt::LeftButton,
                    Qt::ShiftModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    // The two bytes 01 02 go in before position 6, so 16 bytes become 18, and the marker is
    // cleared afterwards.
    EXPECT_EQ(DataOf(*f),
              PatternAt({0, 1, 2, 3, 4, 5, -1, -2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(f->DropPosition(), -1);

    // Under a fixed size the end takes no drop. An enter there still takes the data: Qt sends
    // no moves after a refused enter, and the pointer goes on to bytes that take the drop.
    f->SetNoSizeChange(true);
    QDragEnterEvent again(BelowLastRow(*f), kCopyMove, own.get(), Qt::LeftButton,
                          Qt::ShiftModifier);
    QApplication::sendEvent(view, &again);
    EXPECT_TRUE(again.isAccepted());
    // The enter is accepted so that later moves arrive, but its action is Ignore because the end
    // of a fixed-size data takes no drop.
    EXPECT_EQ(again.dropAction(), Qt::IgnoreAction);
    QDragMoveEvent onBytes(CellPoint(*f, 2), kCopyMove, own.get(), Qt::LeftButton,
                           Qt::ShiftModifier);
    QApplication::sendEvent(view, &onBytes);
    EXPECT_TRUE(onBytes.isAccepted());
    EXPECT_EQ(onBytes.dropAction(), Qt::CopyAction);
    EXPECT_EQ(f->DropPosition(), 2);
    // Back at the end: a refused move and a refused drop, so a source keeps its data.
    QDragMoveEvent atEnd(BelowLastRow(*f), kCopyMove, own.get(), Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(view, &atEnd);
    // Refused at the end again; the data still holds the 18 bytes of the first drop.
    EXPECT_FALSE(atEnd.isAccepted());
    QDropEvent refused(QPointF(BelowLastRow(*f)), kCopyMove, own.get(), Qt::LeftButton,
                       Qt::ShiftModifier);
    QApplication::sendEvent(view, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(DataOf(*f),
              PatternAt({0, 1, 2, 3, 4, 5, -1, -2, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(f->DropPosition(), -1);

    // Data in no format the control reads is refused at the enter, with no marker.
    QMimeData unknown;
    unknown.setData("application/x-unknown", "zz");
    QDragEnterEvent other(CellPoint(*f, 4), kCopyMove, &unknown, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &other);
    // Refused outright, with no marker shown.
    EXPECT_FALSE(other.isAccepted());
    EXPECT_EQ(f->DropPosition(), -1);
}

TEST(DropEffect, FollowsKeysOwnerAndWhatTheSourceAllows) {
    struct Case {
        bool own;
        bool readOnly;
        TShiftState keys;
        bool fileList;
        Qt::DropActions allowed;
        Qt::DropAction expected;
    };
    // Rows of the control's own drag: no keys or Shift moves, Ctrl copies, a read-only view
    // copies, and a Ctrl copy that the source does not allow becomes Ignore. Data from elsewhere
    // is copied unless Shift is held; Shift moves only where Move is allowed and otherwise copies.
    // File lists with Shift link when Link is allowed, otherwise copy, and are never moved.
    const Case cases[] = {
        {true, false, 0, false, kCopyMove, Qt::MoveAction},
        {true, false, ssCtrl, false, kCopyMove, Qt::CopyAction},
        {true, false, ssShift, false, kCopyMove, Qt::MoveAction},
        {true, true, 0, false, kCopyMove, Qt::CopyAction},
        {true, false, 0, false, Qt::CopyAction, Qt::CopyAction},
        {true, false, ssCtrl, false, Qt::MoveAction, Qt::IgnoreAction},
        {false, false, 0, false, kCopyMove, Qt::CopyAction},
        {false, false, ssCtrl, false, kCopyMove, Qt::CopyAction},
        {false, false, ssShift, false, kCopyMove, Qt::MoveAction},
        {false, false, ssShift, false, Qt::CopyAction, Qt::CopyAction},
        {false, true, ssShift, false, kCopyMove, Qt::CopyAction},
        {false, false, 0, false, Qt::MoveAction | Qt::LinkAction, Qt::IgnoreAction},
        // File lists: linked with Shift, never moved.
        {false, false, ssShift, true, kAll, Qt::LinkAction},
        {false, false, ssShift, true, kCopyMove, Qt::CopyAction},
        {false, false, ssShift, true, Qt::MoveAction, Qt::IgnoreAction},
        {false, false, 0, true, kAll, Qt::CopyAction},
    };
    DndFixture f(16);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.bin")});
    auto own = OwnBlock("\x01");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "own " << c.own << " ro " << c.readOnly << " keys " << c.keys << " files "
                     << c.fileList << " allowed " << int(c.allowed));
        // SupportsOLEData runs with the view writable, since a read-only view takes no drop.
        // Read-only is set only afterwards, for ModifyOLEDropEffect to see. That call takes no
        // data, so the file-list rows depend on this call having seen the data first.
        f->SetReadOnlyView(false);
        Qt::DropAction effect = Qt::MoveAction;
        ASSERT_TRUE(f->SupportsOLEData(c.fileList ? &files : own.get(), effect, oleDrop));
        f->SetReadOnlyView(c.readOnly);
        // Marks the drag as the control's own, the state that the own rows of the table stand for.
        f->FIsDragging = c.own;
        effect = Qt::MoveAction;
        f->ModifyOLEDropEffect(c.keys, c.allowed, effect);
        EXPECT_EQ(effect, c.expected);
    }
    // Both settings are put back so the fixture ends in its usual state.
    f->FIsDragging = false;
    f->SetReadOnlyView(false);
}

TEST(DragSource, MoveInsideTheControl) {
    const int past = -1; // below the last row
    struct Case {
        int first, last, dropAt;
        TShiftState keys;
        bool fixedSize;
        std::vector<uint8_t> expected;
        const char* undo; // nullptr: no undo step
    };
    // Example: 2..5 dropped at 10 takes bytes 2..5 out and puts them before the old byte 10, which
    // gives 0 1 6 7 8 9 2 3 4 5 10 and so on. With Ctrl the bytes are copied instead, and the data
    // grows to 20 bytes.
    const Case cases[] = {
        {2, 5, 10, 0, false, PatternAt({0, 1, 6, 7, 8, 9, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}),
         "Data moved"},
        {10, 13, 2, 0, false, PatternAt({0, 1, 10, 11, 12, 13, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}),
         "Data moved"},
        {2, 5, past, 0, false, PatternAt({0, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 2, 3, 4, 5}),
         "Data moved"},
        {2, 5, 10, 0, true, PatternAt({0, 1, 6, 7, 8, 9, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}),
         "Data moved"},
        {2, 5, 10, ssCtrl, false,
         PatternAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15}),
         "Data dropped"},
        // Onto the selection itself and just behind it: nothing moves.
        {2, 5, 3, 0, false, Pattern(16), nullptr},
        {2, 5, 6, 0, false, Pattern(16), nullptr},
    };
    // Each case builds a new fixture, so the undo checks start from an empty history.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " to " << c.dropAt
                                        << " keys " << c.keys << " fixed " << c.fixedSize);
        DndFixture f(16);
        f->SetNoSizeChange(c.fixedSize);
        f->NewSelection(c.first, c.last);
        Qt::DropAction result = Qt::IgnoreAction;
        // The loop plays the target on the same control while its own drag is still marked as
        // running.
        SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
            EXPECT_TRUE(f->IsDragging());
            EXPECT_EQ(allowed, kCopyMove);
            const QPoint at = c.dropAt == past ? BelowLastRow(*f) : CellPoint(*f, c.dropAt);
            Qt::DropAction effect = Qt::CopyAction;
            EXPECT_TRUE(f->DropTarget().DragEnter(drag.mimeData(), c.keys, allowed, at, effect));
            EXPECT_TRUE(f->DropTarget().Drop(drag.mimeData(), c.keys, allowed, at, effect));
            result = effect;
            return effect;
        });
        StartDragAt(*f, c.first + 1);
        // Only Ctrl turns the control's own drag into a copy; without it the loop returns Move.
        EXPECT_EQ(result, c.keys & ssCtrl ? Qt::CopyAction : Qt::MoveAction);
        EXPECT_EQ(DataOf(*f), c.expected);
        EXPECT_FALSE(f->IsDragging());
        // After the loop the move flag, the drag state and the marker must all be cleared, or the
        // next drag would start from stale state.
        EXPECT_FALSE(f->FDataMovedInternally);
        EXPECT_EQ(f->DropPosition(), -1);
        if (!c.undo) {
            EXPECT_FALSE(f->GetCanUndo());
            continue;
        }
        EXPECT_EQ(f->GetUndoDescription(), c.undo);
        // One undo step takes back both halves of the move, and nothing stays on the history
        // afterwards.
        ASSERT_TRUE(f->Undo());
        EXPECT_EQ(DataOf(*f), Pattern(16));
        EXPECT_FALSE(f->GetCanUndo()); // one step
    }
}

TEST(DragSource, MovedBytesEndSelectedAtTheirNewPlace) {
    DndFixture f(16);
    f->NewSelection(2, 5);
    SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
        Qt::DropAction effect = Qt::MoveAction;
        f->DropTarget().DragEnter(drag.mimeData(), 0, allowed, CellPoint(*f, 10), effect);
        f->DropTarget().Drop(drag.mimeData(), 0, allowed, CellPoint(*f, 10), effect);
        return effect;
    });
    StartDragAt(*f, 3);
    // After the move the bytes stand at 6..9: position 10 minus the 4 bytes taken out before it.
    EXPECT_EQ(f->SelFirst(), 6);
    EXPECT_EQ(f->SelLast(), 9);
}

TEST(DragSource, ChangeHandlerThatRaisesOnceLosesNoByte) {
    DndFixture f(16);
    f->NewSelection(2, 5);
    int calls = 0;
    f->OnChange = [&](TCustomOrixHexEditor*) {
        // Only the first change notice throws; later ones run normally.
        if (++calls == 1) throw std::runtime_error("handler failed");
    };
    Qt::DropAction result = Qt::MoveAction;
    SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
        Qt::DropAction effect = Qt::MoveAction;
        f->DropTarget().DragEnter(drag.mimeData(), 0, allowed, CellPoint(*f, 10), effect);
        // The failing handler makes the drop fail with Ignore. The error is reported once, and the
        // data must equal Pattern(16), with no byte lost or doubled.
        EXPECT_FALSE(f->DropTarget().Drop(drag.mimeData(), 0, allowed, CellPoint(*f, 10), effect));
        result = effect;
        return effect;
    });
    StartDragAt(*f, 3);
    EXPECT_EQ(result, Qt::IgnoreAction);
    ASSERT_EQ(f.reported.size(), 1u);
    EXPECT_EQ(f.reported[0], "handler failed");
    EXPECT_EQ(DataOf(*f), Pattern(16));
    EXPECT_FALSE(f->IsDragging());
}

// Inside an open undo group the group is the move's one step: the move raises nothing, and a
// move that fails on the way leaves the data as it was.
TEST(DragSource, MoveInsideAnOpenUndoGroup) {
    const struct {
        const char* description; // "": a group without one, which keeps no step on a new control
        int first, dropAt;
        int failingChange; // 0: none; n: the change handler raises once, at its n-th call
        // The handler throws once, at its n-th call: 1 and 2 place the failure at different steps
        // of the move.
        std::vector<uint8_t> expected;
    } cases[] = {
        {"group", 2, 10, 0, PatternAt({0, 1, 6, 7, 8, 9, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})},
        {"group", 10, 2, 0, PatternAt({0, 1, 10, 11, 12, 13, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15})},
        {"", 2, 10, 0, PatternAt({0, 1, 6, 7, 8, 9, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15})},
        {"group", 2, 10, 1, Pattern(16)},
        {"group", 2, 10, 2, Pattern(16)},
        {"group", 10, 2, 1, Pattern(16)},
        {"group", 10, 2, 2, Pattern(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.description << "' " << c.first << ".." << c.first + 3 << " to "
                     << c.dropAt << " failing change " << c.failingChange);
        DndFixture f(16);
        f->NewSelection(c.first, c.first + 3);
        int calls = 0;
        if (c.failingChange)
            f->OnChange = [&](TCustomOrixHexEditor*) {
                if (++calls == c.failingChange) throw std::runtime_error("handler failed");
            };
        // The group is opened before the drag starts, so every change made by the move falls
        // inside it.
        f->UndoBeginUpdate(c.description);
        SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
            Qt::DropAction effect = Qt::MoveAction;
            const QPoint at = CellPoint(*f, c.dropAt);
            f->DropTarget().DragEnter(drag.mimeData(), 0, allowed, at, effect);
            f->DropTarget().Drop(drag.mimeData(), 0, allowed, at, effect);
            return effect;
        });
        StartDragAt(*f, c.first + 1);
        EXPECT_EQ(DataOf(*f), c.expected);
        if (c.failingChange) {
            EXPECT_EQ(f.reported, std::vector<std::string>{"handler failed"});
            // After a failed move, the selection is still the four bytes at their old place.
            EXPECT_EQ(f->GetSelCount(), 4);
            EXPECT_EQ(f->SelFirst(), c.first);
        } else {
            EXPECT_TRUE(f.reported.empty());
        }
        f->OnChange = nullptr;
        // The test expects 0 from the call that closes the group.
        EXPECT_EQ(f->UndoEndUpdate(), 0);
        // Only a named group that the move fully ran in leaves a step, and undoing it restores the
        // data. An unnamed group or a failed move leaves none.
        if (*c.description && !c.failingChange) {
            EXPECT_EQ(f->GetUndoDescription(), c.description);
            ASSERT_TRUE(f->Undo());
            EXPECT_EQ(DataOf(*f), Pattern(16));
        }
        EXPECT_FALSE(f->GetCanUndo());
    }
}

TEST(DragSource, OutcomeOfTheDragLoop) {
    struct Case {
        Qt::DropAction result;
        bool raise;
        bool reselect; // the selection changes during the loop
        bool readOnly;
        int sizeAfter;
    };
    // Only a Move result on a writable control, with a selection unchanged during the loop and no
    // exception, takes the dragged bytes out: 16 bytes minus 4 leaves 12. Copy, Ignore, an
    // exception, a new selection or a read-only view each keep all 16.
    const Case cases[] = {
        {Qt::MoveAction, false, false, false, 12},   {Qt::CopyAction, false, false, false, 16},
        {Qt::IgnoreAction, false, false, false, 16}, {Qt::MoveAction, true, false, false, 16},
        {Qt::MoveAction, false, true, false, 16},    {Qt::MoveAction, false, false, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << int(c.result) << " raise " << c.raise
                                        << " reselect " << c.reselect);
        DndFixture f(16);
        f->SetReadOnlyView(c.readOnly);
        // With hex text switched on, the drag data also carries the bytes as text.
        f->SetClipboardAsHexText(true);
        f->NewSelection(2, 5);
        QByteArray own, text;
        Qt::DropActions offered;
        SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
            offered = allowed;
            own = drag.mimeData()->data(kMimeHexEditor);
            text = drag.mimeData()->data(kMimeText);
            if (c.reselect) f->NewSelection(8, 11);
            if (c.raise) throw std::runtime_error("drag failed");
            return c.result;
        });
        if (c.raise)
            EXPECT_THROW(StartDragAt(*f, 3), std::runtime_error);
        else
            StartDragAt(*f, 3);
        EXPECT_EQ(offered, c.readOnly ? Qt::DropActions(Qt::CopyAction) : kCopyMove);
        const std::vector<uint8_t> dragged = PatternAt({2, 3, 4, 5});
        // The own-format data is compared from byte 12 on, where the four dragged bytes follow.
        EXPECT_EQ(own.mid(12), QByteArray(reinterpret_cast<const char*>(dragged.data()), 4));
        // The text form is the dragged bytes in uppercase hex, two digits per byte, with no
        // separators.
        EXPECT_EQ(text, QByteArray::fromRawData(reinterpret_cast<const char*>(dragged.data()), 4)
                            .toHex()
                            .toUpper());
        EXPECT_EQ(f->GetDataSize(), c.sizeAfter);
        if (c.sizeAfter == 12) {
            EXPECT_EQ(DataOf(*f), PatternAt({0, 1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        }
        EXPECT_FALSE(f->IsDragging());
        // Whatever the outcome, nothing stays armed for a next drag.
        EXPECT_FALSE(f->MaybeDrag());
    }
}

TEST(DragSource, ControlDestroyedDuringTheLoop) {
    DndFixture f(16);
    f->NewSelection(2, 5);
    SetDragLoop([&](QDrag&, Qt::DropActions) {
        // The loop frees the control while the drag is still running.
        f.editor.reset();
        return Qt::MoveAction;
    });
    // The pointer is taken before the loop frees the control. After the loop returns it points to
    // freed memory, so the drag code must return without using its control.
    DndEditor* editor = f.editor.get();
    StartDragAt(*editor, 3); // must not touch the freed control
    EXPECT_FALSE(f.editor);
}

TEST(DropPlacement, DataFromElsewhere) {
    const int past = -1; // below the last row
    struct Case {
        bool fixedSize;
        int first, last; // selection, -1: none
        int dropAt;
        TShiftState keys;
        std::vector<uint8_t> expected;
        bool placed;
        Qt::DropAction effect;
        // What the answer to the drag promised a source in another program.
        Qt::DropAction promised;
    };
    // These become the bytes A1, A2 and A3 through PatternAt, the same bytes OwnBlock receives
    // below.
    const int A = -0xA1, B = -0xA2, C = -0xA3;
    // A drop inside the selection replaces it (4..7 at 5 with Shift), and one outside inserts.
    // Under a fixed size the bytes overwrite from the drop position, up to the end of the data
    // and, when dropped on the selection, up to its length: 4..5 takes 2 bytes, while 4..9 takes
    // all 3. At the end of a fixed-size data the drop is refused.
    const Case cases[] = {
        {false, -1, -1, 4, 0,
         PatternAt({0, 1, 2, 3, A, B, C, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), true,
         Qt::CopyAction, Qt::CopyAction},
        {false, 4, 7, 5, ssShift, PatternAt({0, 1, 2, 3, A, B, C, 8, 9, 10, 11, 12, 13, 14, 15}),
         true, Qt::MoveAction, Qt::MoveAction},
        {false, 4, 7, 10, 0,
         PatternAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, A, B, C, 10, 11, 12, 13, 14, 15}), true,
         Qt::CopyAction, Qt::CopyAction},
        {false, -1, -1, past, 0,
         PatternAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, A, B, C}), true,
         Qt::CopyAction, Qt::CopyAction},
        // Onto a fixed size a drop only overwrites: a copy, as promised.
        {true, 10, 12, 4, ssShift,
         PatternAt({0, 1, 2, 3, A, B, C, 7, 8, 9, 10, 11, 12, 13, 14, 15}), true, Qt::CopyAction,
         Qt::CopyAction},
        // Fewer bytes placed than dropped: a copy, so the source keeps them.
        {true, -1, -1, 14, ssShift, PatternAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, A, B}),
         true, Qt::CopyAction, Qt::CopyAction},
        {true, 4, 5, 4, ssShift, PatternAt({0, 1, 2, 3, A, B, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
         true, Qt::CopyAction, Qt::CopyAction},
        {true, 4, 9, 4, 0, PatternAt({0, 1, 2, 3, A, B, C, 7, 8, 9, 10, 11, 12, 13, 14, 15}), true,
         Qt::CopyAction, Qt::CopyAction},
        {true, -1, -1, past, ssShift, Pattern(16), false, Qt::IgnoreAction, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixedSize << " sel " << c.first << ".."
                                        << c.last << " at " << c.dropAt << " keys " << c.keys);
        DndFixture f(16);
        f->SetNoSizeChange(c.fixedSize);
        if (c.first >= 0) f->NewSelection(c.first, c.last);
        // Made again for each case, so no case reuses a drop object another case has already
        // dropped.
        auto data = OwnBlock("\xA1\xA2\xA3");
        const QPoint at = c.dropAt == past ? BelowLastRow(*f) : CellPoint(*f, c.dropAt);
        Qt::DropAction effect = Qt::CopyAction, promised = Qt::CopyAction;
        EXPECT_EQ(DragAndDrop(*f, *data, at, c.keys, kCopyMove, effect, &promised), c.placed);
        EXPECT_EQ(effect, c.effect);
        EXPECT_EQ(promised, c.promised);
        EXPECT_EQ(DataOf(*f), c.expected);
        if (c.placed) {
            EXPECT_EQ(f->GetUndoDescription(), "Data dropped");
        }
        EXPECT_EQ(f->DropPosition(), -1);
    }
}

TEST(DropPlacement, FileLists) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath("a.bin"), b = dir.filePath("b.bin");
    std::ofstream(a.toStdString(), std::ios::binary) << "AB";
    std::ofstream(b.toStdString(), std::ios::binary) << "CD";
    // A linked list pastes every name, each ended by a NUL, not the contents of the files.
    const std::string names = a.toStdString() + '\0' + b.toStdString() + '\0';
    const QByteArray uriA = QUrl::fromLocalFile(a).toEncoded();
    struct Case {
        QByteArray first; // the list's first entry; the second is b.bin
        TShiftState keys;
        Qt::DropActions allowed;
        std::string inserted; // empty: nothing, and the error is shown
        Qt::DropAction effect;
    };
    const Case cases[] = {
        {uriA, 0, kAll, "AB", Qt::CopyAction},
        {uriA, ssShift, kAll, names, Qt::LinkAction},
        {uriA, ssShift, kCopyMove, "AB", Qt::CopyAction},
        {QUrl::fromLocalFile(dir.filePath("gone.bin")).toEncoded(), 0, kAll, "", Qt::IgnoreAction},
        // Inserted, the name would read as two.
        {uriA + "%00" + uriA.mid(7), ssShift, kAll, "", Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first.toStdString() << " keys " << c.keys);
        DndFixture f(16);
        QMimeData data;
        // The list has two entries, yet a plain drop inserts only the contents of its first file:
        // "AB".
        data.setData(kMimeUriList, c.first + "\r\n" + QUrl::fromLocalFile(b).toEncoded());
        Qt::DropAction effect = Qt::CopyAction;
        EXPECT_EQ(DragAndDrop(*f, data, CellPoint(*f, 4), c.keys, c.allowed, effect),
                  !c.inserted.empty());
        EXPECT_EQ(effect, c.effect);
        std::vector<uint8_t> expected = Pattern(16);
        expected.insert(expected.begin() + 4, c.inserted.begin(), c.inserted.end());
        EXPECT_EQ(DataOf(*f), expected);
        // Each refused drop reports its error exactly once; a placed drop reports nothing.
        EXPECT_EQ(f.reported.size(), c.inserted.empty() ? 1u : 0u);
    }
}

TEST(DropPlacement, FileTheDataCannotTakeIsRefusedFromItsSize) {
    QTemporaryDir dir;
    const std::string big = dir.filePath("big.bin").toStdString();
    // A sparse file takes no disk space yet reports 2147483643 bytes.
    MakeSparseFile(big, 2147483643);
    // Dropped on the selection (4..7) it replaces it; elsewhere it is inserted.
    const struct {
        int dropAt;
        int64_t most;
    } cases[] = {{5, 2147483635}, {10, 2147483631}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropAt);
        DndFixture f(16);
        f->NewSelection(4, 7);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(big))});
        Qt::DropAction effect = Qt::CopyAction;
        EXPECT_FALSE(DragAndDrop(*f, data, CellPoint(*f, c.dropAt), 0, kAll, effect));
        EXPECT_EQ(effect, Qt::IgnoreAction);
        ASSERT_EQ(f.reported.size(), 1u);
        // The error names the file's size and the room, and the data stays untouched.
        EXPECT_EQ(f.reported[0], TooLargeForTheData(big, 2147483643, c.most));
        EXPECT_EQ(DataOf(*f), Pattern(16));
    }
}

// Qt's drag inside one program, with Shift held: the source's loop returns what the target's
// drop event answered; another program's source goes by the answer to the moves. A move stands
// only where the target takes every dragged byte: a target with larger units takes whole units
// only, and onto a fixed size a drop only overwrites. Otherwise the source keeps its bytes.
TEST(DragBetweenControls, AMoveTakesFromTheSourceOnlyWhatTheTargetTookWhole) {
    // Both controls start with the same 64 pattern bytes, so each expected result is built from p.
    const std::vector<uint8_t> p = Pattern(64);
    const struct {
        int sourceUnit, first, last, targetUnit;
        bool fixedSize;
        int placed; // bytes that land in the target at position 8
        Qt::DropAction action;
    } cases[] = {
        {1, 16, 30, 2, false, 14, Qt::CopyAction}, {1, 16, 31, 2, false, 16, Qt::MoveAction},
        {1, 16, 29, 4, false, 12, Qt::CopyAction}, {2, 16, 21, 4, false, 4, Qt::CopyAction},
        {2, 16, 23, 4, false, 8, Qt::MoveAction},  {4, 16, 19, 8, false, 0, Qt::IgnoreAction},
        {4, 16, 23, 2, false, 8, Qt::MoveAction},  {2, 16, 21, 1, false, 6, Qt::MoveAction},
        {1, 10, 13, 1, false, 4, Qt::MoveAction},  {1, 10, 13, 1, true, 4, Qt::CopyAction},
        {1, 16, 30, 2, true, 14, Qt::CopyAction},  {1, 16, 31, 2, true, 16, Qt::CopyAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "unit " << c.sourceUnit << ", " << c.first << ".." << c.last
                     << " onto unit " << c.targetUnit << (c.fixedSize ? ", fixed size" : ""));
        // Two separate shown controls, whose exceptions are collected by each fixture on its own.
        DndFixture source(64), target(64);
        source->SetBytesPerUnit(c.sourceUnit);
        target->SetBytesPerUnit(c.targetUnit);
        target->SetNoSizeChange(c.fixedSize);
        source->NewSelection(c.first, c.last);
        ASSERT_EQ(source->GetSelCount(), c.last - c.first + 1);
        Qt::DropAction promised = Qt::IgnoreAction, dropped = Qt::IgnoreAction;
        SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
            QWidget* view = target->viewport();
            const QPoint at = CellPoint(*target, 8);
            QDragEnterEvent enter(at, allowed, drag.mimeData(), Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(at, allowed, drag.mimeData(), Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(view, &move);
            // An unaccepted move counts as Ignore, as a source in another program would read it.
            promised = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
            QDropEvent drop(QPointF(at), allowed, drag.mimeData(), Qt::LeftButton,
                            Qt::ShiftModifier);
            QApplication::sendEvent(view, &drop);
            dropped = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
            return dropped;
        });
        StartDragAt(*source, c.first + 1);
        EXPECT_EQ(dropped, c.action);
        EXPECT_EQ(promised, c.action);
        std::vector<uint8_t> sourceAfter = p, targetAfter = p;
        const auto from = p.begin() + c.first;
        // Expected target data: overwritten at 8 under a fixed size, otherwise inserted at 8.
        if (c.fixedSize)
            std::copy(from, from + c.placed, targetAfter.begin() + 8);
        else
            targetAfter.insert(targetAfter.begin() + 8, from, from + c.placed);
        // The source loses its selection only when the drop answered Move.
        if (c.action == Qt::MoveAction)
            sourceAfter.erase(sourceAfter.begin() + c.first, sourceAfter.begin() + c.last + 1);
        EXPECT_EQ(DataOf(*source), sourceAfter);
        EXPECT_EQ(DataOf(*target), targetAfter);
    }
}

// Drags the selection from a press at pressAt and drops it at a point through the viewport's
// Qt drag events, with keys held throughout. The drop's answer is what the loop returns.
Qt::DropAction DragSelectionThroughQt(DndEditor& e, int pressAt, QPoint at,
                                      Qt::KeyboardModifiers keys) {
    Qt::DropAction dropped = Qt::IgnoreAction;
    // The loop sends enter, move and drop to the same control's viewport at one point, the way Qt
    // does for a drag that stays inside its own window.
    SetDragLoop([&](QDrag& drag, Qt::DropActions allowed) {
        QWidget* view = e.viewport();
        QDragEnterEvent enter(at, allowed, drag.mimeData(), Qt::LeftButton, keys);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at, allowed, drag.mimeData(), Qt::LeftButton, keys);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(QPointF(at), allowed, drag.mimeData(), Qt::LeftButton, keys);
        QApplication::sendEvent(view, &drop);
        dropped = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        return dropped;
    });
    StartDragAt(e, pressAt);
    return dropped;
}

// The control's own selection dropped anywhere onto itself stays as it was, whatever the keys,
// the unit and a fixed size, also when its last unit is cut short by the end of the data: read
// back as a drop, the bytes come in whole units only.
TEST(DragSource, DroppedOntoItsOwnSelectionTheDataStays) {
    const int behind = -1; // below the last row: behind the end, cut back into a partial unit
    struct Case {
        int unit, size, first, last, at;
    };
    std::vector<Case> cases;
    for (const int unit : {1, 2, 4, 8}) {
        // The std::set drops sizes that are equal: unit 1 yields only 1, 2 and 3, while unit 4
        // yields 5, 6, 10, 11 and 12. Most of these sizes end in a partial unit.
        for (const int size : std::set<int>{3 * unit, 3 * unit - 1, 2 * unit + unit / 2,
                                            unit + unit / 2, unit + 1}) {
            // Selections: the whole data, the first unit, everything from the second unit on, and
            // the second unit alone when a third one starts.
            std::vector<std::pair<int, int>> selections = {{0, size - 1}, {0, unit - 1}};
            if (unit < size) selections.emplace_back(unit, size - 1);
            if (2 * unit < size) selections.emplace_back(unit, 2 * unit - 1);
            for (const auto& [first, last] : selections) {
                for (int at = first; at <= last; ++at)
                    cases.push_back({unit, size, first, last, at});
                // A point behind the end is added only when the selection reaches the end and the
                // last unit is partial.
                if (last == size - 1 && size % unit != 0)
                    cases.push_back({unit, size, first, last, behind});
            }
        }
    }
    const struct {
        Qt::KeyboardModifiers keys;
        Qt::DropAction result;
    } keyCases[] = {{Qt::NoModifier, Qt::MoveAction},
                    {Qt::ShiftModifier, Qt::MoveAction},
                    {Qt::ControlModifier, Qt::CopyAction}};
    // One control for every case; LoadBytes replaces its data before each run.
    DndFixture f(0);
    for (const Case& c : cases) {
        for (const auto& k : keyCases) {
            for (const bool fixedSize : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "unit " << c.unit << ", " << c.size << " bytes, " << c.first << ".."
                             << c.last << " dropped at " << c.at << ", keys " << int(k.keys)
                             << (fixedSize ? ", fixed size" : ""));
                const std::vector<uint8_t> data = Pattern(static_cast<size_t>(c.size));
                LoadBytes(*f, data);
                f->SetBytesPerUnit(c.unit);
                f->SetNoSizeChange(fixedSize);
                f->NewSelection(c.first, c.last);
                ASSERT_EQ(f->GetSelCount(), c.last - c.first + 1);
                const QPoint point = c.at == behind ? BelowLastRow(*f) : CellPoint(*f, c.at);
                // Ctrl still reports a copy and the others a move, but the data, the selection,
                // the undo history and the modified flag must all stay as they were.
                EXPECT_EQ(DragSelectionThroughQt(*f, c.first, point, k.keys), k.result);
                EXPECT_EQ(DataOf(*f), data);
                EXPECT_FALSE(f->GetCanUndo());
                EXPECT_FALSE(f->GetModified());
                EXPECT_EQ(f->SelFirst(), c.first);
                EXPECT_EQ(f->SelLast(), c.last);
            }
        }
    }
}

// Just outside the selection a drop of the own bytes still moves or copies them; a move that
// would take only the whole units of a selection with a partial last unit turns into a copy of
// those units, so no byte is lost.
TEST(DragSource, DroppedJustOutsideItsOwnSelection) {
    const int behind = -1; // below the last row
    const struct {
        int unit, size, first, last, at;
        Qt::KeyboardModifiers keys;
        Qt::DropAction result;
        std::vector<uint8_t> expected;
        const char* undo; // nullptr: no undo step
    } cases[] = {
        {4, 14, 4, 7, 0, Qt::NoModifier, Qt::MoveAction,
         PatternAt({4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11, 12, 13}), "Data moved"},
        {4, 14, 4, 7, 0, Qt::ControlModifier, Qt::CopyAction,
         PatternAt({4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), "Data dropped"},
        {4, 14, 4, 7, 8, Qt::NoModifier, Qt::MoveAction, Pattern(14), nullptr},
        {4, 14, 4, 7, 8, Qt::ControlModifier, Qt::CopyAction,
         PatternAt({0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), "Data dropped"},
        {4, 16, 8, 15, behind, Qt::NoModifier, Qt::MoveAction, Pattern(16), nullptr},
        {4, 16, 8, 15, behind, Qt::ControlModifier, Qt::CopyAction,
         PatternAt(
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 12, 13, 14, 15}),
         "Data dropped"},
        {4, 14, 8, 13, 4, Qt::NoModifier, Qt::CopyAction,
         PatternAt({0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), "Data dropped"},
        {2, 7, 2, 6, 0, Qt::ShiftModifier, Qt::CopyAction,
         PatternAt({2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6}), "Data dropped"},
    };
    DndFixture f(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "unit " << c.unit << ", " << c.size << " bytes, " << c.first << ".."
                     << c.last << " dropped at " << c.at << ", keys " << int(c.keys));
        LoadBytes(*f, Pattern(static_cast<size_t>(c.size)));
        f->SetBytesPerUnit(c.unit);
        f->NewSelection(c.first, c.last);
        const QPoint point = c.at == behind ? BelowLastRow(*f) : CellPoint(*f, c.at);
        EXPECT_EQ(DragSelectionThroughQt(*f, c.first, point, c.keys), c.result);
        EXPECT_EQ(DataOf(*f), c.expected);
        if (!c.undo) {
            EXPECT_FALSE(f->GetCanUndo());
            continue;
        }
        EXPECT_EQ(f->GetUndoDescription(), c.undo);
        ASSERT_TRUE(f->Undo());
        EXPECT_EQ(DataOf(*f), Pattern(static_cast<size_t>(c.size)));
        EXPECT_FALSE(f->GetCanUndo());
    }
}

TEST(DragSource, StartsAtTheThreshold) {
    DndFixture f(64);
    f->NewSelection(0, 63);
    int loops = 0;
    SetDragLoop([&](QDrag&, Qt::DropActions) {
        ++loops;
        return Qt::IgnoreAction;
    });
    const int t = TOrixHexEditorEx::DragThreshold();
    ASSERT_GT(t, 1);
    // The press is at position 20, inside the selection 0..63.
    const QPoint p = CellPoint(*f, 16 + 4);
    QWidget* view = f->viewport();
    // The threshold is checked along each axis on its own: one pixel short starts nothing, and the
    // full distance starts exactly one loop.
    for (const QPoint step : {QPoint(1, 0), QPoint(0, 1)}) {
        QTest::mousePress(view, Qt::LeftButton, {}, p);
        EXPECT_TRUE(f->MaybeDrag());
        QTest::mouseMove(view, p + step * (t - 1));
        EXPECT_EQ(loops, 0);
        QTest::mouseMove(view, p + step * t);
        EXPECT_EQ(loops, 1);
        EXPECT_FALSE(f->MaybeDrag());
        // Starting the drag does not touch the selection.
        EXPECT_EQ(f->GetSelCount(), 64);
        loops = 0;
        // The loop took the release; the next press starts afresh.
        QTest::mouseRelease(view, Qt::LeftButton, {}, p + step * t);
    }
    // A press off the selection arms nothing.
    f->NewSelection(0, 3);
    // Position 40 lies outside the selection 0..3.
    QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(*f, 40));
    EXPECT_FALSE(f->MaybeDrag());
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(*f, 40));

    // A press on the selection that ends without a drag leaves nothing armed: a later press on
    // the offset column that moves over a selection starts no drag.
    f->NewSelection(0, 63);
    // A press and release on the selection with no move in between must disarm the drag.
    f->MouseDown(TMouseButton::mbLeft, ssLeft, p.x(), p.y());
    f->MouseUp(TMouseButton::mbLeft, 0, p.x(), p.y());
    EXPECT_FALSE(f->MaybeDrag());
    f->NewSelection(0, 63);
    // x = 2 presses on the offset column, so the later move across selected bytes starts no drag.
    f->MouseDown(TMouseButton::mbLeft, ssLeft, 2, p.y());
    f->MouseMove(ssLeft, p.x() + t, p.y());
    f->MouseUp(TMouseButton::mbLeft, 0, p.x() + t, p.y());
    EXPECT_EQ(loops, 0);
}

TEST(DropMarker, FollowsThePointerAndLeaveHidesIt) {
    DndFixture f(20);
    auto data = OwnBlock("\x01");
    TOrixHDropTarget& target = f->DropTarget();
    Qt::DropAction effect = Qt::CopyAction;
    ASSERT_TRUE(target.DragEnter(data.get(), 0, kCopyMove, CellPoint(*f, 5), effect));
    EXPECT_EQ(f->DropPosition(), 5);
    // The marker is painted at the cell's left edge, also behind the last byte.
    auto edgePixel = [&](int pos) {
        const TGridCoord c = f->GetCursorAtPos(pos, false);
        const TRect r = f->CellRect(c.X, c.Y);
        return f->viewport()->grab().toImage().copy(r.Left, r.Top, 3, r.Bottom - r.Top);
    };
    // Both strips are taken before the marker reaches them, to compare against later.
    const QImage plain9 = edgePixel(9), plain20 = edgePixel(20);
    target.DragOver(0, kCopyMove, CellPoint(*f, 9), effect);
    EXPECT_EQ(f->DropPosition(), 9);
    EXPECT_NE(edgePixel(9), plain9);
    target.DragOver(0, kCopyMove, BelowLastRow(*f), effect);
    // Below the rows the marker stands at the end of the data, at 20 of 20 bytes, and the old
    // strip at 9 is painted back to plain.
    EXPECT_EQ(f->DropPosition(), 20);
    EXPECT_NE(edgePixel(20), plain20);
    EXPECT_EQ(edgePixel(9), plain9);
    // The point near the viewport's bottom also starts the edge scroll timer, and DragLeave stops
    // it.
    EXPECT_TRUE(target.ScrollTimerRunning());
    target.DragLeave();
    EXPECT_EQ(f->DropPosition(), -1);
    EXPECT_FALSE(target.ScrollTimerRunning());
    EXPECT_EQ(edgePixel(20), plain20);
}

TEST(DropMarker, ScrollsOneRowPerTimerStepAtTheEdge) {
    // 3200 bytes in a 300-pixel-high viewport leave rows below the visible ones, so there is room
    // to scroll.
    DndFixture f(16 * 200, 300);
    auto data = OwnBlock("\x01");
    TOrixHDropTarget& target = f->DropTarget();
    const int lastVisible = f->TopRow() + f->VisibleRowCount() - 1;
    // The middle of grid column 2 in the last visible row lies in the scrolling zone at the bottom
    // edge.
    const QPoint edge(CellPoint(*f, 0).x(),
                      (f->CellRect(2, lastVisible).Top + f->CellRect(2, lastVisible).Bottom) / 2);
    Qt::DropAction effect = Qt::CopyAction;
    const int top = f->TopRow();
    ASSERT_TRUE(target.DragEnter(data.get(), 0, kCopyMove, edge, effect));
    // The enter itself scrolls one row, and each ScrollStep scrolls one more.
    EXPECT_EQ(f->TopRow(), top + 1);
    target.ScrollStep();
    EXPECT_EQ(f->TopRow(), top + 2);
    target.ScrollStep();
    EXPECT_EQ(f->TopRow(), top + 3);
    // The timer keeps going while the pointer rests there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->TopRow() >= top + 5; }, 2000));
    target.DragLeave();
    const int stopped = f->TopRow();
    QTest::qWait(200);
    // After DragLeave no further row scrolls within 200 ms.
    EXPECT_EQ(f->TopRow(), stopped);
}
