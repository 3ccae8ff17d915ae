// The window side of the services the engine asks for.
#include "app_application.h"
#include "dialogs_message.h"
#include "main_form.h"
#include "orix_hex_editor_ex.h"
#include "status_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QToolBar>
#include <algorithm>
#include <cstring>

void TForm1::SetStatusText(const std::string& text) {
    StatusBar1->SetPanelText(1, QString::fromStdString(text));
    throttle_.Force();
}

void TForm1::ShowProgress() {
    Progress->setVisible(true);
    throttle_.Force();
}

void TForm1::HideProgress() {
    FlushProgress();
    Progress->setVisible(false);
}

// QProgressBar counts in int; the engine's values stay far below INT32_MAX (64 MiB).
void TForm1::SetProgressMax(uint32_t maximum) {
    FlushProgress();
    Progress->setMinimum(0);
    Progress->setMaximum(static_cast<int>(std::min<uint32_t>(maximum, INT32_MAX)));
    throttle_.SetMaximum(maximum);
}

void TForm1::SetProgressPosition(uint32_t position) {
    if (throttle_.Move(position))
        Progress->setValue(static_cast<int>(std::min<uint32_t>(position, INT32_MAX)));
}

void TForm1::FlushProgress() {
    uint32_t position = 0;
    if (throttle_.TakePending(position))
        Progress->setValue(static_cast<int>(std::min<uint32_t>(position, INT32_MAX)));
}

void TForm1::SetElapsedText(const std::string& text) {
    StatusBar1->SetPanelText(3, QString::fromStdString(text));
    throttle_.Force();
}

std::string TForm1::NextLogPrefix() {
    return ::NextLogPrefix(State);
}

void TForm1::AddLogLine(const std::string& line) {
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::Start);
    const QString text = QString::fromStdString(line);
    cursor.insertText(RichEdit1->document()->isEmpty() ? text : text + "\n");
    RichEdit1->moveCursor(QTextCursor::Start);
    throttle_.Force();
}

// A box during a transfer shows the bar where the transfer stands.
void TForm1::ShowError(const std::string& text) {
    FlushProgress();
    ShowMessageBox(text, "Error", MB_OK | MB_ICONSTOP);
}

bool TForm1::AskYesNo(const std::string& text) {
    FlushProgress();
    return ShowMessageBox(text, "Info", MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void TForm1::ShowInformation(const std::string& text) {
    FlushProgress();
    ShowMessageBox(text, "Information", MB_OK | MB_ICONINFORMATION);
}

void TForm1::ShowMessage(const std::string& text) {
    FlushProgress();
    ::ShowMessage(text);
}

// Called once per chunk: the throttle keeps the message runs to one every 10 ms.
void TForm1::ProcessMessages() {
    if (!throttle_.MessagesDue(ProgressThrottle::Clock::now())) return;
    FlushProgress();
    Application.ProcessMessages();
}

void TForm1::Beep() {
    Application.Beep();
}

void TForm1::SetControlsEnabled(bool enabled) {
    FlushProgress();
    throttle_.Force();
    ToolBar1->setEnabled(enabled);
    Panel1->setEnabled(enabled);
    sessionActive_ = !enabled;
}

int32_t TForm1::SpeedIndex() {
    return ComboBox4->currentIndex();
}

AutoOptionSet TForm1::AutoOptions() {
    return {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
}

void TForm1::ReloadHexView(uint32_t count) {
    LoadHexView(State.EditorStream, count);
}

void TForm1::LoadHexView(TMemoryStream& stream, uint64_t count) {
    const int64_t bytes = static_cast<int64_t>(std::min<uint64_t>(count, kImageBufferSize));
    // The view keeps its own copy: the stream's block is released as soon as the view has
    // the bytes (or failed to take them), so the image is held twice, not three times.
    struct Release {
        TMemoryStream& stream;
        ~Release() { stream.Clear(); }
    } release{stream};
    stream.Clear();
    stream.WriteBuffer(State.ImageBuffer.get(), bytes);
    stream.SetPosition(0);
    FlashEditor->LoadFromStream(stream);
    hexViewLoaded_ = static_cast<int32_t>(bytes);
}

void TForm1::TakeHexViewEdits() {
    // The view's own flag: GetModified reads false for a view whose every byte was deleted,
    // and that edit must reach the buffer like any other delete.
    if (!FlashEditor->ModifiedFlag()) return;
    // The view stands in for the first bytes of the buffer it was loaded with, the chip's
    // part of an opened image that may be larger; a fill past the chip loads more. The view's
    // bytes go into the buffer, and the image's bytes behind the loaded part follow them:
    // typed bytes keep the rest of the image, bytes inserted or deleted in the view move it.
    // Nothing goes past the buffer's end.
    const int64_t bufferSize = kImageBufferSize;
    const int64_t view = std::clamp<int64_t>(FlashEditor->GetDataSize(), 0, bufferSize);
    const int64_t loaded = std::clamp<int64_t>(hexViewLoaded_, 0, bufferSize);
    const int64_t image = std::max<int64_t>(0, State.DataLength);
    uint8_t* buffer = State.ImageBuffer.get();
    int64_t length = 0;
    if (image >= loaded) {
        const int64_t moved = std::min(image - loaded, bufferSize - view);
        if (moved > 0 && view != loaded)
            std::memmove(buffer + view, buffer + loaded, static_cast<size_t>(moved));
        length = view + moved;
    } else {
        // The view was loaded with padding (or older bytes) behind a shorter image. An insert
        // pushes that padding along, and a byte's value cannot tell padding from image or from
        // a typed byte, so the take-over cuts where it always does: at the chip's end, or at
        // the end of what the view was loaded with when that is longer. Whatever an insert
        // pushed behind that is dropped and the view is cut with it, so that it shows just
        // what is data; a chip that held the image is not asked to take more.
        const int64_t capacity = std::min<int64_t>(State.SelectedChip().Capacity, bufferSize);
        length = std::min(view, std::max(loaded, capacity));
    }
    const int64_t taken = std::min(view, length);
    FlashEditor->ReadBuffer(buffer, 0, static_cast<int32_t>(taken));
    // Bytes that deleting left behind the new end, up to the end of the image or of what the
    // view stood for (loaded over old bytes behind a shorter image), are no data any more.
    const int64_t vacatedEnd = std::max(image, loaded);
    if (length < vacatedEnd) std::fill(buffer + length, buffer + vacatedEnd, uint8_t{0xFF});
    State.DataLength = static_cast<int32_t>(length);
    // The view shows what the buffer took: not the padding pushed out of the image, nor bytes
    // pushed past the buffer's end by an insert into a full one.
    if (FlashEditor->GetDataSize() > taken) FlashEditor->SetDataSize(static_cast<int32_t>(taken));
    FlashEditor->SetModified(false);
    hexViewLoaded_ = static_cast<int32_t>(taken);
}
