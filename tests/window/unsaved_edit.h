#pragma once
// A chip picked in the kind list as a user picks it, and a byte typed into the hex view that
// is not yet taken over into the buffer.
#include "main_form.h"
#include "orix_hex_editor_ex.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

// Picks kind item kind (its first manufacturer and model are selected), then types 5A over
// byte 3 of the view, which holds 0xFF in the buffer.
inline void PickKindAndTypeOverByteThree(TForm1& f, int kind) {
    f.ComboBox1->setCurrentIndex(kind);
    emit f.ComboBox1->activated(kind);
    f.State.ImageBuffer[3] = 0xFF;
    f.ReloadHexView(f.State.SelectedChip().Capacity);
    f.FlashEditor->SetSelStart(3);
    QTest::keyClicks(f.FlashEditor, "5A");
    ASSERT_TRUE(f.FlashEditor->GetModified());
}
