// Pointer positions in fractions of a pixel, as a scaled desktop gives them: a position inside a
// cell, to the physical pixel, is that cell in every mouse and drag handler.
#include "hex_test_env.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(PointerPosition, PixelIsTheOneThePositionLiesIn) {
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    const struct {
        QPointF position;
        QPoint pixel;
    } cases[] = {
        {{10.5, 20.5}, {10, 20}},      {{10.999, 0.0}, {10, 0}},
        {{-0.5, -0.25}, {-1, -1}},     {{-1.0, -2.5}, {-1, -3}},
        {{-0.0, 7.0}, {0, 7}},         {{1e12, -1e12}, {most, least}},
        {{std::nan(""), 3.5}, {0, 3}}, {{2147483646.5, 0}, {2147483646, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.x() << "," << c.position.y());
        EXPECT_EQ(PixelAt(c.position), c.pixel);
    }
}

void SendMouse(QWidget* view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// The last half pixel of the last cell of pos (its low digit in the hex field), at its bottom
// right: at scale 2 the last physical pixel. Rounded, it lies on the next byte, one row down.
QPointF LastHalfPixelOf(TCustomOrixHexEditor& e, int pos, bool inChar) {
    const TGridCoord next = e.GetCursorAtPos(pos + 1, inChar);
    EXPECT_EQ(e.GetPositionAtCursor(next.X - 1, next.Y), pos);
    const TRect r = e.CellRect(next.X - 1, next.Y);
    EXPECT_EQ(e.CellRect(next.X, next.Y).Left, r.Right);
    return QPointF(r.Right - 0.5, r.Bottom - 0.5);
}

QPointF Inside(TCustomOrixHexEditor& e, int pos, bool inChar) {
    const TGridCoord c = e.GetCursorAtPos(pos, inChar);
    const TRect r = e.CellRect(c.X, c.Y);
    return QPointF(r.Left + 2, (r.Top + r.Bottom) / 2);
}

// Every handler that takes a pointer position, on the hex digits and on the characters.
void CheckEveryHandler() {
    const int pos = 5;
    for (const bool inChar : {false, true}) {
        SCOPED_TRACE(inChar ? "characters" : "hex digits");
        {
            SCOPED_TRACE("press, then a typed digit");
            ShownEditor e(64);
            const QPointF at = LastHalfPixelOf(*e, pos, inChar);
            SendMouse(e->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            SendMouse(e->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            EXPECT_EQ(e->GetCursorPos(), pos);
            EXPECT_EQ(e->GetInCharField(), inChar);
            QTest::keyClick(e.editor.get(), Qt::Key_A);
            std::vector<uint8_t> expected = Pattern(64);
            expected[pos] = inChar ? 'a' : (expected[pos] & 0xF0) | 0x0A;
            EXPECT_EQ(DataOf(*e), expected);
        }
        {
            SCOPED_TRACE("move while selecting");
            ShownEditor e(64);
            SendMouse(e->viewport(), QEvent::MouseButtonPress, Inside(*e, 1, inChar),
                      Qt::LeftButton);
            const QPointF at = LastHalfPixelOf(*e, pos, inChar);
            SendMouse(e->viewport(), QEvent::MouseMove, at, Qt::LeftButton);
            SendMouse(e->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            EXPECT_EQ(e->SelFirst(), 1);
            EXPECT_EQ(e->SelLast(), pos);
        }
        {
            SCOPED_TRACE("release on the selection");
            ShownEditor e(64);
            e->NewSelection(0, 31);
            SendMouse(e->viewport(), QEvent::MouseButtonPress, Inside(*e, pos, inChar),
                      Qt::LeftButton);
            SendMouse(e->viewport(), QEvent::MouseButtonRelease, LastHalfPixelOf(*e, pos, inChar),
                      Qt::NoButton);
            EXPECT_EQ(e->GetSelCount(), 0);
            EXPECT_EQ(e->GetCursorPos(), pos);
        }
        {
            SCOPED_TRACE("double click");
            ShownEditor e(64);
            const QPointF at = LastHalfPixelOf(*e, pos, inChar);
            SendMouse(e->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
            SendMouse(e->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            SendMouse(e->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
            SendMouse(e->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
            EXPECT_EQ(e->SelFirst(), pos);
            EXPECT_EQ(e->SelLast(), pos);
        }
        {
            SCOPED_TRACE("drag over and drop");
            ShownEditor e(64);
            e->SetOleDragDrop(true);
            std::unique_ptr<QMimeData> own(
                TOrixHDataObject::CreateFromBuffer("\xEE", 1, "", false, false));
            const QPointF at = LastHalfPixelOf(*e, pos, inChar);
            const Qt::DropActions copy = Qt::CopyAction;
            QWidget* view = e->viewport();
            // Qt's enter and move events take whole pixels, its drop event fractions.
            const QPoint pixel(static_cast<int>(at.x()), static_cast<int>(at.y()));
            QDragEnterEvent enter(pixel, copy, own.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &enter);
            QDragMoveEvent move(pixel, copy, own.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &move);
            EXPECT_EQ(e->DropPosition(), pos);
            QDropEvent drop(at, copy, own.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view, &drop);
            ASSERT_TRUE(drop.isAccepted());
            std::vector<uint8_t> expected = Pattern(64);
            expected.insert(expected.begin() + pos, 0xEE);
            EXPECT_EQ(DataOf(*e), expected);
        }
    }
}

TEST(PointerPosition, FractionsOfAPixelLieInTheCellUnderThem) {
    CheckEveryHandler();
}

// The same on a desktop scaled by 2, in a child of this program started with that scale: the
// scale is fixed when the application starts.
TEST(PointerPosition, AtScaleTwo) {
    TestApp();
    const ChildTestRun child =
        RunTestInChild("PointerPosition.DISABLED_InTheScaledChild", {{"QT_SCALE_FACTOR", "2"}});
    ASSERT_TRUE(child.finished) << "the child did not end";
    EXPECT_EQ(child.status, QProcess::NormalExit) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Run by the test above only.
TEST(PointerPosition, DISABLED_InTheScaledChild) {
    ShownEditor e(16);
    ASSERT_EQ(e->devicePixelRatioF(), 2.0);
    CheckEveryHandler();
}

} // namespace
