// Bytes typed in the hex view reach the buffer at every command that takes them over: Save,
// Write, Verify, Auto, the fill dialog's OK and every change of chip (the lists, the search
// dialog, detection). An image larger than the view or the chip keeps its length, bytes typed
// behind the chip's capacity are kept, a view loaded with padding behind a shorter image is cut
// at the chip whatever its bytes hold, and what the view shows is what the buffer holds.
#include "window_fixture.h"

#include "chip_search_form.h"
#include "fill_form.h"
#include "message_table.h"
#include "orix_hex_editor_ex.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kId4K = 0xC84012, kId8K = 0xC84013;
constexpr uint32_t kPage = 256;

enum class Way { Save, Write, Verify, Auto, Fill, Lists, Search, Detection };

struct WayName {
    Way way;
    const char* name;
};

const WayName kWays[] = {
    {Way::Save, "Save"},     {Way::Write, "Write"},         {Way::Verify, "Verify"},
    {Way::Auto, "Auto"},     {Way::Fill, "Fill"},           {Way::Lists, "a pick in the lists"},
    {Way::Search, "Search"}, {Way::Detection, "detection"},
};

bool ChangesChip(Way way) {
    return way == Way::Lists || way == Way::Search || way == Way::Detection;
}

bool Writes(Way way) {
    return way == Way::Write || way == Way::Auto;
}

uint32_t RoundUp(uint32_t value, uint32_t step) {
    return (value + step - 1) / step * step;
}

// An image without runs of equal bytes, so that any shifted or dropped part shows.
std::string Image(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 251);
    return bytes;
}

// The first count bytes of data, 0xFF behind its end.
std::string Padded(const std::string& data, size_t count) {
    std::string bytes = data.substr(0, std::min(count, data.size()));
    bytes.resize(count, '\xFF');
    return bytes;
}

class TakeOverTest : public WindowTest {
protected:
    // A programmer with a 4 KiB chip in the socket; the 4 KiB chip is selected; English texts.
    void StartWithChips() {
        WriteDatabase({{"K,M,S4K", 4096, kPage, kId4K}, {"K,M,S8K", 8192, kPage, kId8K}});
        WriteSettings("[DEVICE]\nLANGU=2\n");
        PlugProgrammer();
        Emu().set_busy_polls(0);
        Socket(4096, kId4K);
        Start();
        ASSERT_EQ(Main().State.ChipIndex, 0);
    }
    static void Socket(uint32_t size, uint32_t id) { Emu().set_chip(EMU_FLASH25, size, kPage, id); }
    static std::string Chip() {
        const std::vector<unsigned char> memory = Emu().Memory();
        return std::string(memory.begin(), memory.end());
    }

    TForm1& f() { return Main(); }
    std::string Buffer(size_t count) {
        return std::string(reinterpret_cast<const char*>(f().State.ImageBuffer.get()), count);
    }
    std::string View() {
        std::string bytes(static_cast<size_t>(f().FlashEditor->GetDataSize()), '\0');
        f().FlashEditor->ReadBuffer(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
        return bytes;
    }
    void Open(const std::string& bytes) {
        WriteFile("image.bin", bytes);
        ChooseFile("image.bin");
        f().O2->trigger();
        ASSERT_EQ(f().State.DataLength, static_cast<int32_t>(bytes.size()));
    }
    // Types a byte into the view as two hex digits.
    void Type(int32_t at, const char* digits) {
        f().FlashEditor->SetSelStart(at);
        QTest::keyClicks(f().FlashEditor, digits);
        ASSERT_TRUE(f().FlashEditor->GetModified());
    }
    // Types bytes into the view in insert mode, in front of the byte at a position.
    void InsertAt(int32_t at, const char* digits) {
        f().FlashEditor->SetInsertMode(true);
        Type(at, digits);
        f().FlashEditor->SetInsertMode(false);
    }
    // Deletes count bytes from a position on, as Ctrl+Delete does.
    void DeleteAt(int32_t at, int count = 1) {
        f().FlashEditor->SetSelStart(at);
        for (int i = 0; i < count; ++i)
            QTest::keyClick(f().FlashEditor, Qt::Key_Delete, Qt::ControlModifier);
    }
    void Fill(uint32_t start, uint32_t end, const char* byte = "5A") {
        Form4->RadioButton1->setChecked(true);
        Form4->Edit1->setText(byte);
        Form4->Edit3->setText(QString::number(start, 16).toUpper());
        Form4->Edit4->setText(QString::number(end, 16).toUpper());
        Form4->BitBtn1Click();
    }
    void PickModel(int index) {
        f().ComboBox3->setCurrentIndex(index);
        emit f().ComboBox3->activated(index);
    }
    void SearchAndSelect(const char* text) {
        Form3->FormShow();
        Form3->ComboBox1->setEditText("");
        Form3->ComboBox1->setEditText(text);
        ASSERT_EQ(Form3->ListView1->topLevelItemCount(), 1) << text;
        Form3->ListView1->setCurrentItem(Form3->ListView1->topLevelItem(0));
        Form3->BitBtn1Click();
    }
    // Runs a way in; a change of chip goes to the 8 KiB chip.
    void Run(Way way) {
        switch (way) {
        case Way::Save:
            ChooseFile("out.bin");
            f().S1->trigger();
            break;
        case Way::Write:
            f().W1->trigger();
            break;
        case Way::Verify:
            f().V1->trigger();
            break;
        case Way::Auto:
            f().A1->trigger();
            break;
        case Way::Fill:
            Fill(0x3000, 0x3000);
            break;
        case Way::Lists:
            PickModel(1);
            break;
        case Way::Search:
            SearchAndSelect("S8K");
            break;
        case Way::Detection:
            Socket(8192, kId8K);
            f().BitBtn1->click();
            break;
        }
        if (ChangesChip(way)) {
            ASSERT_EQ(f().State.ChipIndex, 1);
        }
    }
    // The length that the way leaves: the take-over keeps the larger of the data's length and
    // the view's size; Write rounds up to whole pages; a fill sets its own end.
    static int32_t LengthAfter(Way way, uint32_t length, uint32_t viewSize) {
        if (way == Way::Fill) return 0x3001;
        uint32_t result = std::max(length, viewSize);
        if (Writes(way)) result = RoundUp(result, kPage);
        return static_cast<int32_t>(result);
    }
    // How many boxes showed the message.
    int Shown(MessageId id) const {
        return static_cast<int>(std::count_if(boxes_.begin(), boxes_.end(), [id](const auto& box) {
            return box.Text == Message(id, 2);
        }));
    }
    int Questions() const { return Shown(MsgFileTooLarge); }
    // What the way left outside the buffer: the saved file, Verify's log line, and for Write
    // and Auto the length question and the chip; image is the buffer's part the chip takes.
    void ExpectWayDone(Way way, const std::string& image, bool asks) {
        if (way == Way::Save) {
            EXPECT_TRUE(ReadFile("out.bin") == Padded(image, 4096));
        }
        if (way == Way::Verify) {
            EXPECT_TRUE(f().LogLines().value(0).endsWith("Verify Complete!"));
        }
        if (Writes(way)) {
            EXPECT_EQ(Questions(), asks ? 1 : 0) << "the length question";
            EXPECT_TRUE(Chip() == Padded(image, 4096)) << "the chip holds the image";
        }
    }
    // The view shows what the buffer holds, and holds nothing that is not taken over: its own
    // change flag is clear, also when it holds no byte.
    void ExpectViewIsBuffer() {
        const std::string view = View();
        EXPECT_FALSE(f().FlashEditor->ModifiedFlag());
        EXPECT_TRUE(view == Buffer(view.size())) << "the view shows what the buffer holds";
    }
};

// An opened image larger than the chip, with a byte typed into the view: every way in keeps
// the whole image and its length. Write asks about the length beyond the chip, and a chip
// changed to afterwards receives the image, not the old chip's part of it.
TEST_F(TakeOverTest, AnOpenedImageKeepsItsLengthAtEveryWayIn) {
    StartWithChips();
    for (const WayName& w : kWays) {
        for (const uint32_t size : {4095u, 4096u, 4097u, 8191u, 8192u, 8193u}) {
            SCOPED_TRACE(std::string(w.name) + ", image of " + std::to_string(size));
            PickModel(0);
            ASSERT_EQ(f().State.ChipIndex, 0);
            Socket(4096, kId4K);
            boxes_.clear();
            std::string image = Image(size);
            Open(image);
            Type(0x10, "A5");
            image[0x10] = '\xA5';
            if (w.way == Way::Verify)
                Emu().SetMemory(std::vector<unsigned char>(image.begin(),
                                                           image.begin() + std::min(size, 4096u)));

            Run(w.way);
            EXPECT_EQ(f().State.DataLength, LengthAfter(w.way, size, 4096));
            EXPECT_TRUE(Buffer(size) == image) << "the buffer holds the image";
            ExpectViewIsBuffer();
            ExpectWayDone(w.way, image, size > 4096);
            if (!ChangesChip(w.way)) continue;
            // Auto on the chip changed to.
            Socket(8192, kId8K);
            boxes_.clear();
            f().A1->trigger();
            EXPECT_TRUE(f().LogLines().value(0).endsWith("AUTO Complete!"));
            EXPECT_EQ(Questions(), size > 8192 ? 1 : 0) << "the length question";
            EXPECT_TRUE(Chip() == Padded(image, 8192)) << "the new chip holds the image";
        }
    }
}

// A fill past the chip makes the view longer than the chip: a byte typed at the view's last
// byte, inside or behind the capacity, reaches the buffer at every way in and stays there.
TEST_F(TakeOverTest, BytesTypedBehindTheCapacityReachTheBuffer) {
    StartWithChips();
    for (const WayName& w : kWays) {
        for (const uint32_t size : {4095u, 4096u, 4097u, 8192u}) {
            SCOPED_TRACE(std::string(w.name) + ", view of " + std::to_string(size));
            PickModel(0);
            Socket(4096, kId4K);
            boxes_.clear();
            std::fill_n(f().State.ImageBuffer.get(), 0x4000, uint8_t{0xFF});
            Fill(0, size - 1, "00");
            ASSERT_EQ(f().FlashEditor->GetDataSize(), static_cast<int32_t>(size));
            Type(static_cast<int32_t>(size - 1), "C3");
            std::string expected(size, '\0');
            expected[size - 1] = '\xC3';
            if (w.way == Way::Verify) Emu().SetMemory(std::vector<unsigned char>(4096, 0));

            Run(w.way);
            EXPECT_TRUE(Buffer(size) == expected) << "the buffer holds the typed byte";
            EXPECT_EQ(f().State.DataLength, LengthAfter(w.way, size, size));
            ExpectViewIsBuffer();
            if (ChangesChip(w.way)) {
                EXPECT_EQ(f().FlashEditor->GetDataAt(static_cast<int32_t>(size - 1)), 0xC3);
            }
            if (w.way == Way::Save) {
                EXPECT_TRUE(ReadFile("out.bin") == Padded(expected, 4096));
            }
            if (Writes(w.way)) {
                EXPECT_EQ(Questions(), size > 4096 ? 1 : 0);
            }
        }
    }
}

// The buffer's last byte, typed after a fill of the whole buffer.
TEST_F(TakeOverTest, TheBuffersLastByteIsTakenOver) {
    StartWithChips();
    constexpr uint32_t kLast = kImageBufferSize - 1;
    Fill(0, kLast, "11");
    ASSERT_EQ(f().FlashEditor->GetDataSize(), static_cast<int32_t>(kImageBufferSize));
    for (const WayName& w : {kWays[0], kWays[5]}) {
        SCOPED_TRACE(w.name);
        Type(static_cast<int32_t>(kLast), "EE");
        Run(w.way);
        EXPECT_EQ(f().State.ImageBuffer[kLast], 0xEE);
        EXPECT_EQ(f().State.ImageBuffer[kLast - 1], 0x11);
        EXPECT_EQ(f().State.DataLength, static_cast<int32_t>(kImageBufferSize));
        EXPECT_FALSE(f().FlashEditor->GetModified());
        f().State.ImageBuffer[kLast] = 0x11;
        f().ReloadHexView(kImageBufferSize);
    }
}

// What an edit does to the view's bytes.
enum class Edit { Insert, Delete, Empty };

struct EditName {
    Edit edit;
    const char* name;
};

const EditName kEdits[] = {
    {Edit::Insert, "inserted at 0x10"},
    {Edit::Delete, "deleted at 0x10"},
    {Edit::Empty, "all deleted"},
};

// The view's state before the edit: an opened image of a size, or, with fill, that image
// filled from 0 to fill with 5A and the chip picked again, so that the view stands for more
// bytes than the data's length and shows the image's old bytes behind it.
struct ViewStart {
    uint32_t size;
    uint32_t fill;
};

const ViewStart kStarts[] = {
    {4095, 0}, {4096, 0}, {4097, 0}, {8193, 0}, {4096, 0xFF}, {4096, 0xFFE},
};

std::string StartName(const ViewStart& start) {
    std::string name = "image of " + std::to_string(start.size);
    if (start.fill != 0) name += ", filled to " + std::to_string(start.fill);
    return name;
}

// A byte inserted into the view, deleted from it, or every byte deleted, moves the rest of
// the image with it at every way in: an image larger than the view loses no byte behind the
// view and keeps no stale one, every byte the edit vacates up to the end of the image or of
// what the view stood for is 0xFF, a byte pushed past the chip from behind the image's end is
// no image byte, and an edit that leaves no data leaves an empty buffer, which Write, Verify
// and Auto refuse. The view goes on standing for the bytes it holds: a byte typed afterwards
// is taken over in its place.
TEST_F(TakeOverTest, InsertedAndDeletedBytesMoveTheRestOfTheImage) {
    StartWithChips();
    for (const WayName& w : kWays) {
        for (const EditName& e : kEdits) {
            for (const ViewStart& start : kStarts) {
                SCOPED_TRACE(std::string(w.name) + ", " + e.name + ", " + StartName(start));
                PickModel(0);
                Socket(4096, kId4K);
                boxes_.clear();
                std::string image = Image(start.size);
                Open(image);
                uint32_t length = start.size;
                if (start.fill != 0) {
                    Fill(0, start.fill);
                    PickModel(0);
                    std::fill_n(image.begin(), start.fill + 1, '\x5A');
                    length = start.fill + 1;
                    ASSERT_EQ(f().State.DataLength, static_cast<int32_t>(length));
                }
                // The view shows the chip's part, 0xFF behind a shorter image; the image's
                // bytes behind the view follow it.
                std::string expected = Padded(image, std::max(length, 4096u));
                ASSERT_TRUE(View() == expected.substr(0, 4096));
                switch (e.edit) {
                case Edit::Insert:
                    InsertAt(0x10, "A5");
                    expected.insert(0x10, 1, '\xA5');
                    // A view loaded with padding behind a shorter image is cut at the chip.
                    if (length < 4096) expected.resize(4096);
                    break;
                case Edit::Delete:
                    DeleteAt(0x10);
                    expected.erase(0x10, 1);
                    break;
                case Edit::Empty:
                    QTest::keyClick(f().FlashEditor, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(f().FlashEditor, Qt::Key_Delete, Qt::ControlModifier);
                    expected.erase(0, 4096);
                    break;
                }
                ASSERT_TRUE(f().FlashEditor->ModifiedFlag());
                ASSERT_EQ(f().FlashEditor->GetDataSize(), e.edit == Edit::Insert   ? 4097
                                                          : e.edit == Edit::Delete ? 4095
                                                                                   : 0);
                const std::string chipBefore = Padded(expected, 4096);
                if (w.way == Way::Verify)
                    Emu().SetMemory(
                        std::vector<unsigned char>(chipBefore.begin(), chipBefore.end()));
                const long transfers = Emu().transfer_count();

                Run(w.way);
                // A fill behind the image's end: the buffer is 0xFF there, also where a deleted
                // byte moved the image's end.
                if (w.way == Way::Fill) {
                    expected.resize(0x3000, '\xFF');
                    expected += '\x5A';
                }
                const uint32_t edited = static_cast<uint32_t>(expected.size());
                EXPECT_EQ(f().State.DataLength, LengthAfter(w.way, edited, edited));
                EXPECT_TRUE(Buffer(0x4000) == Padded(expected, 0x4000))
                    << "the buffer holds the edited image, 0xFF behind it";
                ExpectViewIsBuffer();
                if (w.way == Way::Save) {
                    EXPECT_TRUE(ReadFile("out.bin") == Padded(expected, 4096));
                }
                const bool refused = edited == 0 && (Writes(w.way) || w.way == Way::Verify);
                EXPECT_EQ(Shown(MsgBufferEmpty), refused ? 1 : 0) << "the empty buffer's error";
                if (refused) {
                    EXPECT_EQ(Emu().transfer_count(), transfers) << "no programmer traffic";
                    EXPECT_TRUE(Chip() == chipBefore) << "the chip keeps its bytes";
                }
                if (Writes(w.way) && !refused) {
                    EXPECT_EQ(Questions(), edited > 4096 ? 1 : 0) << "the length question";
                    EXPECT_TRUE(Chip() == Padded(expected, 4096)) << "the chip holds the image";
                }
                if (w.way == Way::Verify && !refused) {
                    EXPECT_TRUE(f().LogLines().value(0).endsWith("Verify Complete!"));
                }

                // A second take-over, of a byte typed over one the view holds now; the view's
                // bytes are data from then on, also those a change of chip loaded behind the
                // image's end.
                const size_t shown = View().size();
                if (shown <= 0x20) continue;
                const int32_t before = std::max(f().State.DataLength, static_cast<int32_t>(shown));
                expected = Padded(expected, std::max(expected.size(), shown));
                Type(0x20, "C3");
                expected[0x20] = '\xC3';
                Run(Way::Save);
                EXPECT_EQ(f().State.DataLength, before) << "the second take-over";
                EXPECT_TRUE(Buffer(0x4000) == Padded(expected, 0x4000)) << "the second take-over";
                EXPECT_TRUE(ReadFile("out.bin") ==
                            Padded(expected, f().State.SelectedChip().Capacity));
                ExpectViewIsBuffer();
            }
        }
    }
}

// Where the image comes from before the view is edited: an opened file, a read of a chip
// whose tail is blank (0xFF), or a fill that makes the view the image's size.
enum class Source { Open, Read, Fill };

struct PaddedStart {
    Source source;
    uint32_t size;
};

const PaddedStart kPaddedStarts[] = {
    {Source::Open, 0},    {Source::Open, 1},    {Source::Open, 2}, {Source::Open, 4095},
    {Source::Open, 4096}, {Source::Open, 4097}, {Source::Read, 2}, {Source::Read, 4094},
    {Source::Fill, 4095}, {Source::Fill, 4097},
};

std::string PaddedStartName(const PaddedStart& start) {
    const char* source = start.source == Source::Open   ? "opened"
                         : start.source == Source::Read ? "read"
                                                        : "filled";
    return std::string(source) + " image of " + std::to_string(start.size);
}

enum class PadEdit { InsertAtStart, InsertAtEnd, TypedThenPushed, DeleteAtStart };

struct PadEditName {
    PadEdit edit;
    const char* name;
};

const PadEditName kInsertAtStart{PadEdit::InsertAtStart, "inserted at 0"};
const PadEditName kPadEdits[] = {
    {PadEdit::InsertAtEnd, "inserted behind the view's last byte"},
    {PadEdit::TypedThenPushed, "inserted before the view's last byte, then one at 0"},
    {PadEdit::DeleteAtStart, "deleted at 0"},
};

class PaddedTakeOverTest : public TakeOverTest {
protected:
    // Brings the image in, edits the view in insert mode, takes the edits over on the way in
    // and checks that a view loaded with padding behind a shorter image is cut at the chip,
    // that a longer image keeps every byte, and that Write asks about the length only for
    // image beyond the chip.
    void Check(const WayName& w, const PaddedStart& start, const PadEditName& e) {
        SCOPED_TRACE(std::string(w.name) + ", " + PaddedStartName(start) + ", " + e.name);
        PickModel(0);
        Socket(4096, kId4K);
        boxes_.clear();
        std::fill_n(f().State.ImageBuffer.get(), 0x4000, uint8_t{0xFF});
        std::string image = Image(start.size);
        switch (start.source) {
        case Source::Open:
            Open(image);
            break;
        case Source::Read:
            Emu().SetMemory(std::vector<unsigned char>(4096, 0xFF));
            Emu().SetMemory(std::vector<unsigned char>(image.begin(), image.end()));
            f().R1->trigger();
            ASSERT_EQ(f().State.DataLength, static_cast<int32_t>(start.size));
            Emu().SetMemory(std::vector<unsigned char>(4096, 0xFF));
            break;
        case Source::Fill:
            image.assign(start.size, '\x5A');
            Fill(0, start.size - 1);
            break;
        }
        const uint32_t shown = static_cast<uint32_t>(f().FlashEditor->GetDataSize());
        // The view's bytes followed by the image's bytes behind the view.
        std::string view = Padded(image, std::max(start.size, shown));
        ASSERT_TRUE(View() == view.substr(0, shown));
        f().FlashEditor->SetInsertMode(true);
        const auto insert = [&](uint32_t at, const char* digits) {
            Type(static_cast<int32_t>(at), digits);
            view.insert(at, 1, static_cast<char>(std::stoi(digits, nullptr, 16)));
        };
        switch (e.edit) {
        case PadEdit::InsertAtStart:
            insert(0, "33");
            break;
        case PadEdit::InsertAtEnd:
            f().FlashEditor->SetSelStart(0);
            QTest::keyClick(f().FlashEditor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(f().FlashEditor, "33");
            view.insert(shown, 1, '\x33');
            break;
        case PadEdit::TypedThenPushed:
            insert(shown - 1, "33");
            insert(0, "44");
            break;
        case PadEdit::DeleteAtStart:
            DeleteAt(0);
            view.erase(0, 1);
            break;
        }
        f().FlashEditor->SetInsertMode(false);
        ASSERT_TRUE(f().FlashEditor->ModifiedFlag());
        ASSERT_TRUE(View() == view.substr(0, View().size()));
        // An image at least as long as the view keeps every byte; behind a shorter one the
        // view's bytes count up to the chip's capacity, or up to what the view was loaded
        // with when that is longer.
        const size_t length = start.size >= shown
                                  ? view.size()
                                  : std::min<size_t>(view.size(), std::max(shown, 4096u));
        std::string expected = view.substr(0, length);
        if (w.way == Way::Verify) {
            const std::string chip = Padded(expected, 4096);
            Emu().SetMemory(std::vector<unsigned char>(chip.begin(), chip.end()));
        }

        Run(w.way);
        const bool asks = expected.size() > 4096;
        if (w.way == Way::Fill) {
            expected.resize(0x3000, '\xFF');
            expected += '\x5A';
        }
        EXPECT_EQ(f().State.DataLength,
                  LengthAfter(w.way, static_cast<uint32_t>(expected.size()), 0));
        EXPECT_TRUE(Buffer(0x4000) == Padded(expected, 0x4000))
            << "the buffer holds the edited image, 0xFF behind it";
        ExpectViewIsBuffer();
        ExpectWayDone(w.way, expected, asks);
        if (!ChangesChip(w.way)) return;
        // Write on the chip changed to.
        Socket(8192, kId8K);
        boxes_.clear();
        f().W1->trigger();
        EXPECT_TRUE(f().LogLines().value(0).endsWith("Write Complete!"));
        EXPECT_EQ(Questions(), 0) << "the length question";
        EXPECT_TRUE(Chip() == Padded(expected, 8192)) << "the new chip holds the image";
    }
};

// An image that ends inside the view is shown with 0xFF padding up to the chip's capacity. A
// byte inserted at the view's start pushes that padding past the chip: at every way in, the
// pushed padding is no image, so an image that fits the chip stays within it and Write and
// Auto ask no question about the length; a full chip's image grows and is asked about.
TEST_F(PaddedTakeOverTest, PaddingAnInsertPushesPastTheChipIsNoImage) {
    StartWithChips();
    for (const WayName& w : kWays)
        for (const PaddedStart& start : kPaddedStarts) Check(w, start, kInsertAtStart);
}

// Behind an image that ends inside the view, a byte typed behind the view's last byte, or
// typed into the padding and then pushed past the chip, is cut at the chip's end like the
// padding, so nothing is asked about; a deleted byte leaves the padding where it was. An image
// at least as long as the view keeps the typed byte and is asked about.
TEST_F(PaddedTakeOverTest, EditsBehindAShorterImageAreCutAtTheChip) {
    StartWithChips();
    for (const WayName& w : {kWays[0], kWays[1], kWays[5]})
        for (const PaddedStart& start : kPaddedStarts)
            for (const PadEditName& e : kPadEdits) Check(w, start, e);
}

// After the pushed padding was dropped, the view shows the chip's bytes again, so a byte
// typed over one of them is taken over without asking either.
TEST_F(TakeOverTest, ATypedByteAfterAnInsertIntoPaddingAsksNothing) {
    StartWithChips();
    const std::string image = Image(2);
    Open(image);
    InsertAt(0, "33");
    Run(Way::Save);
    ASSERT_EQ(f().State.DataLength, 4096);
    EXPECT_EQ(f().FlashEditor->GetDataSize(), 4096);
    Type(0, "44");
    Run(Way::Write);
    const std::string expected = Padded("\x44" + image, 4096);
    EXPECT_EQ(f().State.DataLength, 4096);
    EXPECT_EQ(Questions(), 0) << "the length question";
    EXPECT_TRUE(Chip() == expected);
    EXPECT_TRUE(Buffer(0x4000) == Padded(expected, 0x4000));
    ExpectViewIsBuffer();
}

// Edits behind an image that ends inside the view, each row run with two values for one of
// its bytes: a byte equal to its neighbour, to the padding or to the older byte it pushes,
// 0xFF included, or not. The take-over's cut follows the edits, not the bytes' values, so
// both values give the same data length and view, and the buffer and the saved file differ
// only where the value itself is data.
class ValueTakeOverTest : public TakeOverTest {
public:
    // The steps of a row's table.
    using TakeOverTest::Fill;
    using TakeOverTest::Open;
    using TakeOverTest::PickModel;
    using TakeOverTest::Run;
    static std::string Hex(uint8_t value) { return QString::asprintf("%02X", value).toStdString(); }
    void InsertAtEnd(uint8_t value) {
        f().FlashEditor->SetInsertMode(true);
        f().FlashEditor->SetSelStart(0);
        QTest::keyClick(f().FlashEditor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(f().FlashEditor, Hex(value).c_str());
        f().FlashEditor->SetInsertMode(false);
        ASSERT_TRUE(f().FlashEditor->ModifiedFlag());
    }
    // A 2-byte image opened, the value typed behind the view's last byte, saved.
    void TypeBehindShortImage(uint8_t value) {
        Open(Image(2));
        InsertAtEnd(value);
        Run(Way::Save);
    }
    // Ten bytes of 11 inserted at the view's start, then four deleted at 4100, where the
    // padding behind a 4090-byte image went.
    void InsertAtStartDeleteInPadding() {
        InsertAt(0, std::string(20, '1').c_str());
        DeleteAt(4100, 4);
        ASSERT_EQ(f().FlashEditor->GetDataSize(), 4102);
    }
};

struct ValueRow {
    const char* name;
    uint8_t values[2];
    int32_t viewSize;
    void (*steps)(ValueTakeOverTest&, uint8_t value);
    // The data the buffer holds afterwards, up to its length.
    std::string (*data)(uint8_t value);
};

TEST_F(ValueTakeOverTest, TheCutFollowsTheEditsNotTheBytesValues) {
    StartWithChips();
    using T = ValueTakeOverTest;
    const ValueRow rows[] = {
        {"a byte typed behind a 2-byte image's view",
         {0x33, 0xFF},
         4096,
         [](T& t, uint8_t v) { t.TypeBehindShortImage(v); },
         [](uint8_t) { return Padded(Image(2), 4096); }},
        {"a byte typed behind a view refilled behind a 1-byte fill",
         {0x5B, 0x5A},
         4096,
         [](T& t, uint8_t v) {
             t.Open(std::string(4096, '\x5A'));
             t.Fill(0, 0, "5A");
             t.PickModel(0);
             t.InsertAtEnd(v);
             t.Run(Way::Save);
         },
         [](uint8_t) { return std::string(4096, '\x5A'); }},
        {"an image ending in 20 bytes of the value, with an insert and a delete",
         {0x22, 0xFF},
         4096,
         [](T& t, uint8_t v) {
             t.Open(Image(4070) + std::string(20, static_cast<char>(v)));
             t.InsertAtStartDeleteInPadding();
             t.Run(Way::Save);
         },
         [](uint8_t v) {
             return std::string(10, '\x11') + Image(4070) + std::string(16, static_cast<char>(v));
         }},
        {"a fill of the value over older bytes, the same edits, then the larger chip",
         {0x5B, 0x5A},
         8192,
         [](T& t, uint8_t v) {
             t.Open(std::string(4096, '\x5A'));
             t.Fill(0, 0xFF9, Hex(v).c_str());
             t.PickModel(0);
             t.InsertAtStartDeleteInPadding();
             t.Run(Way::Save);
             t.PickModel(1);
             t.Run(Way::Save);
         },
         [](uint8_t v) {
             return std::string(10, '\x11') + std::string(4086, static_cast<char>(v));
         }},
        {"a second byte typed behind the view after the first was cut",
         {0x33, 0xFF},
         4097,
         [](T& t, uint8_t v) {
             t.TypeBehindShortImage(v);
             t.InsertAtEnd(v);
             t.Run(Way::Save);
         },
         [](uint8_t v) { return Padded(Image(2), 4096) + static_cast<char>(v); }},
    };
    for (const ValueRow& row : rows) {
        for (const uint8_t value : row.values) {
            SCOPED_TRACE(std::string(row.name) + ", value " + Hex(value));
            PickModel(0);
            boxes_.clear();
            std::fill_n(f().State.ImageBuffer.get(), 0x4000, uint8_t{0xFF});
            row.steps(*this, value);
            const std::string data = row.data(value);
            EXPECT_EQ(f().State.DataLength, static_cast<int32_t>(data.size()));
            EXPECT_EQ(f().FlashEditor->GetDataSize(), row.viewSize);
            EXPECT_TRUE(Buffer(0x4000) == Padded(data, 0x4000)) << "the buffer holds the data";
            EXPECT_TRUE(ReadFile("out.bin") == Padded(data, f().State.SelectedChip().Capacity))
                << "the saved file";
            ExpectViewIsBuffer();
        }
    }
}

// A view loaded with no byte (no chip selected) stands for none of the image: a byte typed
// into it goes in front of the image, which keeps every byte.
TEST_F(TakeOverTest, AByteTypedIntoAViewLoadedEmptyGoesBeforeTheImage) {
    WriteSettings("[DEVICE]\nLANGU=2\n");
    Start();
    for (const uint32_t size : {0u, 2u, 4097u}) {
        SCOPED_TRACE("image of " + std::to_string(size));
        const std::string image = Image(size);
        Open(image);
        ASSERT_EQ(f().FlashEditor->GetDataSize(), 0);
        f().FlashEditor->SetInsertMode(true);
        QTest::keyClicks(f().FlashEditor, "33");
        f().FlashEditor->SetInsertMode(false);
        ASSERT_EQ(f().FlashEditor->GetDataSize(), 1);
        Run(Way::Save);
        EXPECT_EQ(f().State.DataLength, static_cast<int32_t>(size + 1));
        EXPECT_TRUE(Buffer(size + 1) == "\x33" + image);
        ExpectViewIsBuffer();
    }
}

// Without a chip database no chip is selected and the view is loaded with no byte: a view
// that holds nothing because nothing was loaded, not because its bytes were deleted, leaves
// the opened image as it is at every way in that needs no chip.
TEST_F(TakeOverTest, AViewLoadedEmptyLeavesTheImageAlone) {
    WriteSettings("[DEVICE]\nLANGU=2\n");
    PlugProgrammer();
    Socket(4096, kId4K);
    Start();
    for (const WayName& w : {kWays[0], kWays[1], kWays[2], kWays[3], kWays[4]}) {
        for (const uint32_t size : {1u, 4097u}) {
            SCOPED_TRACE(std::string(w.name) + ", image of " + std::to_string(size));
            const std::string image = Image(size);
            Open(image);
            ASSERT_EQ(f().FlashEditor->GetDataSize(), 0);
            Run(w.way);
            EXPECT_TRUE(Buffer(size) == image) << "the buffer holds the image";
            EXPECT_EQ(f().State.DataLength,
                      w.way == Way::Fill ? 0x3001 : static_cast<int32_t>(size));
            EXPECT_EQ(Shown(MsgBufferEmpty), 0);
        }
    }
}

// A byte inserted into a full view pushes the last one past the buffer: the view then shows
// what the buffer took, not a byte that no save or write would see.
TEST_F(TakeOverTest, AViewGrownPastTheBufferShowsWhatTheBufferTook) {
    StartWithChips();
    Fill(0, kImageBufferSize - 1, "11");
    f().FlashEditor->SetInsertMode(true);
    Type(0, "22");
    ASSERT_EQ(f().FlashEditor->GetDataSize(), static_cast<int32_t>(kImageBufferSize) + 1);
    Run(Way::Save);
    EXPECT_EQ(f().State.ImageBuffer[0], 0x22);
    EXPECT_EQ(f().State.ImageBuffer[kImageBufferSize - 1], 0x11);
    EXPECT_EQ(f().State.DataLength, static_cast<int32_t>(kImageBufferSize));
    EXPECT_EQ(f().FlashEditor->GetDataSize(), static_cast<int32_t>(kImageBufferSize));
    ExpectViewIsBuffer();
}

} // namespace
