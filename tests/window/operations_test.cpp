// The main window with a programmer in the emulator: the probe, the device operations behind
// every button and menu item, the session guard, detection and the throttled progress.
#include "window_fixture.h"

#include "app_device_monitor.h"
#include "encoding.h"
#include "message_table.h"
#include "orix_hex_editor_ex.h"
#include "progress_throttle.h"
#include "unsaved_edit.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr uint32_t kId = 0xEF4013;

class OperationsTest : public WindowTest {
protected:
    // A programmer with a 4 KiB flash chip of 0xFF whose erase ends at the first poll;
    // English texts.
    void StartWithProgrammer(std::vector<TestChip> chips = {
                                 {"SPI_FLASH,Winbond,W25X40", 4096, 256, kId}}) {
        WriteDatabase(chips);
        WriteSettings("[DEVICE]\nLANGU=2\n");
        PlugProgrammer();
        Emu().set_chip(EMU_FLASH25, 4096, 256, kId);
        Emu().set_busy_polls(0);
        Start();
    }
    size_t Opens() const { return Emu().Records(EMU_CALL_OPEN).size(); }
    QString NewestLine() const { return Form1->LogLines().value(0); }
};

TEST_F(OperationsTest, ProbeLogsTheProgrammerAtStartDeviceChangeAndDialogClose) {
    StartWithProgrammer();
    const QString found = QString::fromStdString(Message(MsgProgrammerFound, 2));
    EXPECT_EQ(Main().LogLines(), QStringList({"001:" + found}));
    EXPECT_EQ(Panel(1), "Ready");
    EXPECT_FALSE(PanelOneIsRed());
    EXPECT_EQ(Emu().open_handle_count(), 0) << "the probe closes the link";

    emit Main().DeviceMonitor->DeviceChanged();
    EXPECT_EQ(Main().LogLines().size(), 2) << "one device change, one probe";
    EXPECT_EQ(NewestLine(), "002:" + found);

    CloseNextModal();
    Main().ToolAbout->click();
    EXPECT_EQ(NewestLine(), "003:" + found);

    // Unplugged: the next probe shows the red not-connected text and logs nothing.
    Emu().remove_devices();
    emit Main().DeviceMonitor->DeviceChanged();
    EXPECT_EQ(Panel(1), "Not connected");
    EXPECT_TRUE(PanelOneIsRed());
    EXPECT_EQ(Main().LogLines().size(), 3);
}

TEST_F(OperationsTest, EveryOperationControlRunsItsOperation) {
    StartWithProgrammer();
    TForm1& f = Main();
    struct Case {
        const char* control;
        std::function<void()> run;
        std::string outcome; // the new log line's text, or the caption of the box shown
    } cases[] = {
        {"ToolRead", [&f] { f.ToolRead->click(); }, "Read Complete!"},
        {"R1", [&f] { f.R1->trigger(); }, "Read Complete!"},
        {"ToolErase", [&f] { f.ToolErase->click(); }, "Erase Complete!"},
        {"E1", [&f] { f.E1->trigger(); }, "Erase Complete!"},
        {"ToolWrite", [&f] { f.ToolWrite->click(); }, "Write Complete!"},
        {"W1", [&f] { f.W1->trigger(); }, "Write Complete!"},
        {"ToolVerify", [&f] { f.ToolVerify->click(); }, "Verify Complete!"},
        {"V1", [&f] { f.V1->trigger(); }, "Verify Complete!"},
        {"ToolAuto", [&f] { f.ToolAuto->click(); }, "AUTO Complete!"},
        {"A1", [&f] { f.A1->trigger(); }, "AUTO Complete!"},
        {"BitBtn3", [&f] { f.BitBtn3->click(); }, "AUTO Complete!"},
        {"ToolBank", [&f] { f.ToolBank->click(); }, "Bank Complete!"},
        {"N7", [&f] { f.N7->trigger(); }, "Bank Complete!"},
        {"BitBtn1", [&f] { f.BitBtn1->click(); }, "Information"},
    };
    for (const Case& c : cases) {
        // Chip and buffer agree, all 0xFF, so that every operation ends well.
        Emu().set_chip(EMU_FLASH25, 4096, 256, kId);
        std::fill(f.State.ImageBuffer.get(), f.State.ImageBuffer.get() + 4096, uint8_t{0xFF});
        f.State.DataLength = 4096;
        const QStringList before = f.LogLines();
        boxes_.clear();
        c.run();
        const QStringList after = f.LogLines();
        std::string outcome;
        if (after.size() > before.size())
            outcome = after[0].mid(4).toStdString();
        else if (!boxes_.empty())
            outcome = boxes_.back().Caption;
        EXPECT_EQ(outcome, c.outcome) << c.control;
        EXPECT_EQ(Emu().open_handle_count(), 0) << c.control;
        EXPECT_EQ(Panel(1), "Ready") << c.control;
        EXPECT_TRUE(f.ToolBar1->isEnabled() && f.Panel1->isEnabled()) << c.control;
    }
}

TEST_F(OperationsTest, NothingReachesTheLinkWhileAnOperationRuns) {
    WriteSettings("[DEVICE]\nLANGU=2\nchip=1\n");
    StartWithProgrammer({{"SPI_FLASH,Winbond,W25Q32", 4 * 1024 * 1024, 256, kId}});
    Emu().set_chip(EMU_FLASH25, 4 * 1024 * 1024, 256, kId);
    TForm1& f = Main();
    ChooseFile("any.bin");
    bool ranInside = false;
    bool heldOff = false;
    QTimer::singleShot(0, [&] {
        ranInside = f.SessionActive();
        const size_t opens = Opens();
        const QStringList log = f.LogLines();
        emit f.DeviceMonitor->DeviceChanged();
        f.FormActivate();
        for (QAction* item : {f.O2, f.S1, f.Fill, f.N3, f.R1, f.E1, f.W1, f.V1, f.A1, f.N7})
            item->trigger();
        f.BitBtn1Click(); // even a direct call starts no second operation
        heldOff = Opens() == opens && f.LogLines() == log && fileDialogs_.empty() &&
                  QApplication::activeModalWidget() == nullptr;
    });
    f.ToolRead->click();
    EXPECT_TRUE(ranInside) << "the probe and the commands came during the operation";
    EXPECT_TRUE(heldOff);
    // The device change and activation held off are probed once, after the operation.
    const QStringList log = f.LogLines();
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[1].endsWith("Read Complete!"));
    EXPECT_TRUE(log[0].endsWith(QString::fromStdString(Message(MsgProgrammerFound, 2))));
    EXPECT_EQ(Emu().open_handle_count(), 0);
}

TEST_F(OperationsTest, DetectionSelectsTheChipByItsNames) {
    const std::string kind = Utf8ToCp936("闪存"), maker = Utf8ToCp936("华邦");
    StartWithProgrammer({
        {"SPI_FLASH,Winbond,W25X40", 4096, 256, 0xEF3013},
        {"SPI_FLASH,Winbond,W25X80", 8192, 256, 0xEF3014},
        {kind + "," + maker + "," + Utf8ToCp936("芯片") + "Q80", 1024 * 1024, 256, 0xEF4014},
    });
    TForm1& f = Main();
    struct Case {
        uint32_t id;
        int32_t chipIndex;
        std::string model, kind;
    } cases[] = {
        {0xEF3014, 1, "W25X80", "SPI_FLASH"},
        {0xEF4014, 2, "芯片Q80", "闪存"},
        {0xEF3013, 0, "W25X40", "SPI_FLASH"},
    };
    for (const Case& c : cases) {
        Emu().set_chip(EMU_FLASH25, 4096, 256, c.id);
        boxes_.clear();
        f.BitBtn1->click();
        EXPECT_EQ(f.State.ChipIndex, c.chipIndex) << c.model;
        EXPECT_EQ(f.ComboBox3->currentText().toStdString(), c.model);
        ASSERT_EQ(boxes_.size(), 1u) << c.model;
        EXPECT_EQ(boxes_[0].Caption, "Information");
        EXPECT_EQ(boxes_[0].Text,
                  Message(MsgChipDetected, 2) + c.model + Message(MsgChipTypeLabel, 2) + c.kind);
    }
    EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
              std::tuple(0, 0, 0));
}

// The answering record itself is selected, or, when the lists cannot select it (they look the
// name's parts up without regard to letter case and never list an empty model), an error box
// says so and nothing changes: the lists always show the chip that the operations use.
TEST_F(OperationsTest, DetectionSelectsTheAnsweringRecordOrChangesNothing) {
    StartWithProgrammer({
        {"FLASH,W,X", 1024, 256, 0xA00001},         // 0
        {"flash,M,Y", 2048, 256, 0xA00002},         // 1: its kind is listed as FLASH
        {"EE,A,Z", 256, 256, 0xA00003},             // 2
        {"K,M,A", 512, 256, 0xB00001},              // 3
        {"Z,N,", 4096, 256, 0xB00002},              // 4: the editor's blank model
        {"SPI_FLASH,OnlyTwo", 8192, 256, 0xB00003}, // 5
        {"EE,a,B", 64, 64, 0xA00004},               // 6: listed as the manufacturer A
        {"EE,C,Q", 128, 64, 0xA00005},              // 7: selectable behind the others
    });
    TForm1& f = Main();
    const struct Case {
        uint32_t id;
        int32_t record; // -1: none can be selected
        const char *kind = "", *maker = "", *model = "";
    } cases[] = {
        {0xA00001, 0, "FLASH", "W", "X"},
        {0xA00002, -1},
        {0xB00002, -1},
        {0xB00003, -1},
        {0xA00004, -1},
        {0xB00001, 3, "K", "M", "A"},
        {0xA00005, 7, "EE", "C", "Q"},
    };
    const auto shown = [&f] {
        return QStringList{f.ComboBox1->currentText(), f.ComboBox2->currentText(),
                           f.ComboBox3->currentText(), f.Edit1->text()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.id);
        PickKindAndTypeOverByteThree(f, 1);
        ASSERT_EQ(f.State.ChipIndex, 2); // EE,A,Z
        const QStringList before = shown();
        Emu().set_chip(EMU_FLASH25, 4096, 256, c.id);
        boxes_.clear();
        f.BitBtn1->click();
        ASSERT_EQ(boxes_.size(), 1u);
        if (c.record >= 0) {
            EXPECT_EQ(f.State.ChipIndex, c.record);
            const uint32_t capacity = f.State.ChipTable[static_cast<size_t>(c.record)].Capacity;
            EXPECT_EQ(shown(), QStringList({c.kind, c.maker, c.model, QString::number(capacity)}));
            EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
                      std::tuple(f.ComboBox1->currentIndex(), f.ComboBox2->currentIndex(),
                                 f.ComboBox3->currentIndex()));
            EXPECT_EQ(boxes_[0].Caption, "Information");
            EXPECT_EQ(boxes_[0].Text, Message(MsgChipDetected, 2) + c.model +
                                          Message(MsgChipTypeLabel, 2) + c.kind);
            EXPECT_EQ(f.FlashEditor->GetDataSize(), static_cast<int32_t>(capacity));
            EXPECT_EQ(f.State.ImageBuffer[3], 0x5A) << "the typed byte is taken over";
            EXPECT_EQ(f.FlashEditor->GetDataAt(3), 0x5A);
        } else {
            EXPECT_EQ(boxes_[0].Caption, "Error");
            EXPECT_EQ(boxes_[0].Text, Message(MsgChipNotSelectable, 2));
            EXPECT_EQ(f.State.ChipIndex, 2);
            EXPECT_EQ(shown(), before);
            EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
                      std::tuple(1, 0, 0));
            EXPECT_TRUE(f.FlashEditor->GetModified()) << "the view is left as it was";
            EXPECT_EQ(f.FlashEditor->GetDataSize(), 256);
            EXPECT_EQ(f.FlashEditor->GetDataAt(3), 0x5A);
            EXPECT_EQ(f.State.ImageBuffer[3], 0xFF);
        }
    }
}

// A kind answer (a 24- or 93-series chip) selects the first chip of kind entry 1 or 2, or,
// when the lists have none there (a shorter kind list), says so and changes nothing: the lists
// never go empty while the operations keep the chip before.
TEST_F(OperationsTest, DetectionOfAKindSelectsItsFirstChipOrChangesNothing) {
    StartWithProgrammer({
        {"SPI_FLASH,Winbond,W25X40", 4096, 256, kId},
        {"SPI_FLASH,Winbond,W25X80", 8192, 256, 0xEF3014},
        {"24_EEPROM,Atmel,AT24C02", 256, 8, 0, Eeprom24},
    });
    TForm1& f = Main();
    const auto shown = [&f] {
        return QStringList{f.ComboBox1->currentText(), f.ComboBox2->currentText(),
                           f.ComboBox3->currentText(), f.Edit2->text()};
    };
    for (const int32_t language : {2, 0}) {
        SCOPED_TRACE(::testing::Message() << "language " << language);
        language == 2 ? f.EnlishClick() : f.ChinaClick();
        const struct Case {
            int reply;
            int32_t record; // -1: the lists have no chip of the kind
        } cases[] = {{3, -1}, {2, 2}, {2, 2}, {3, -1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "reply " << c.reply);
            f.SelectChip(0, 0, 1);
            f.FlashEditor->SetSelStart(3);
            QTest::keyClicks(f.FlashEditor, "5A");
            const QStringList before = shown();
            Emu().set_query_kind(c.reply);
            boxes_.clear();
            f.BitBtn1->click();
            ASSERT_EQ(boxes_.size(), 1u);
            if (c.record >= 0) {
                EXPECT_EQ(boxes_[0].Caption, "Information");
                EXPECT_EQ(f.State.ChipIndex, c.record);
                EXPECT_EQ(shown(), QStringList({"24_EEPROM", "Atmel", "AT24C02", "8"}));
                EXPECT_EQ(f.FlashEditor->GetDataSize(), 256);
                EXPECT_EQ(f.State.ImageBuffer[3], 0x5A) << "the typed byte is taken over";
            } else {
                EXPECT_EQ(boxes_[0].Caption, "Error");
                EXPECT_EQ(boxes_[0].Text, Message(MsgKindNotSelectable, language));
                EXPECT_EQ(f.State.ChipIndex, 1);
                EXPECT_EQ(shown(), before);
                EXPECT_EQ(f.ComboBox3->count(), 2);
                EXPECT_TRUE(f.FlashEditor->GetModified()) << "the view is left as it was";
                EXPECT_EQ(f.FlashEditor->GetDataSize(), 8192);
                EXPECT_EQ(f.FlashEditor->GetDataAt(3), 0x5A);
            }
            f.FlashEditor->SetModified(false);
            f.State.ImageBuffer[3] = 0xFF;
        }
    }
}

// The record without a kind is the chip of its own, empty, kind item: an answer for a kind
// the list does not hold leaves it alone and changes nothing.
TEST_F(OperationsTest, DetectionOfAKindBeyondTheKindListChangesNothing) {
    StartWithProgrammer({
        {"SPI_FLASH,Winbond,W25X40", 4096, 256, kId},
        {",Atmel,AT24C02", 256, 8, 0, Eeprom24},
    });
    TForm1& f = Main();
    const auto shown = [&f] {
        return std::tuple(f.ComboBox1->currentIndex(), f.ComboBox2->currentIndex(),
                          f.ComboBox3->currentIndex(), f.Edit1->text());
    };
    for (const int32_t before : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "chip " << before);
        f.SelectChip(before, 0, 0);
        const auto lists = shown();
        Emu().set_query_kind(3);
        boxes_.clear();
        f.BitBtn1->click();
        ASSERT_EQ(boxes_.size(), 1u);
        EXPECT_EQ(boxes_[0].Caption, "Error");
        EXPECT_EQ(boxes_[0].Text, Message(MsgKindNotSelectable, 2));
        EXPECT_EQ(f.State.ChipIndex, before);
        EXPECT_EQ(shown(), lists);
    }
    // The second kind is the empty one: its chip, at its own items.
    f.SelectChip(0, 0, 0);
    Emu().set_query_kind(2);
    boxes_.clear();
    f.BitBtn1->click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Caption, "Information");
    EXPECT_EQ(f.State.ChipIndex, 1);
    EXPECT_EQ(shown(), std::tuple(1, 0, 0, QString("256")));
}

TEST(ProgressThrottleTest, MovesByAThousandthAndKeepsTheRestPending) {
    ProgressThrottle t;
    t.SetMaximum(100000);
    uint32_t pending = 0;
    struct Step {
        uint32_t position;
        bool shown;
    } steps[] = {{0, true},    {50, false}, {99, false},    {100, true},
                 {150, false}, {10, true},  {100000, true}, {99999, true}};
    for (const Step& s : steps) EXPECT_EQ(t.Move(s.position), s.shown) << s.position;
    EXPECT_FALSE(t.TakePending(pending));
    EXPECT_TRUE(t.Move(99900)) << "a step back is shown at once";
    EXPECT_FALSE(t.Move(99970));
    ASSERT_TRUE(t.TakePending(pending));
    EXPECT_EQ(pending, 99970u);
    EXPECT_FALSE(t.TakePending(pending));
    // A small range moves with every step; a new range shows its first position.
    t.SetMaximum(10);
    EXPECT_TRUE(t.Move(5));
    EXPECT_TRUE(t.Move(6));
}

TEST(ProgressThrottleTest, MessagesRunEveryTenMillisecondsOrWhenForced) {
    ProgressThrottle t;
    const auto t0 = ProgressThrottle::Clock::now();
    EXPECT_TRUE(t.MessagesDue(t0));
    EXPECT_FALSE(t.MessagesDue(t0 + std::chrono::milliseconds(9)));
    t.Force();
    EXPECT_TRUE(t.MessagesDue(t0 + std::chrono::milliseconds(9)));
    EXPECT_FALSE(t.MessagesDue(t0 + std::chrono::milliseconds(18)));
    EXPECT_TRUE(t.MessagesDue(t0 + std::chrono::milliseconds(19)));
}

TEST_F(OperationsTest, TheThrottleLosesNeitherTheLastPositionNorTheStatusText) {
    Start();
    TForm1& f = Main();
    f.ShowProgress();
    f.SetProgressMax(100000);
    for (uint32_t p = 0; p <= 150; ++p) f.SetProgressPosition(p);
    EXPECT_EQ(f.Progress->value(), 100);
    f.ShowError("stop");
    EXPECT_EQ(f.Progress->value(), 150) << "a box shows where the transfer stands";
    f.SetProgressPosition(170);
    f.HideProgress();
    EXPECT_EQ(f.Progress->value(), 170);

    // A message run right after another is skipped, unless a text changed in between (on a
    // machine too busy to make the second call within 10 ms, the skip is not checked).
    const auto before = ProgressThrottle::Clock::now();
    f.ProcessMessages();
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    f.ProcessMessages();
    if (ProgressThrottle::Clock::now() - before < ProgressThrottle::kMessageInterval) {
        EXPECT_FALSE(ran);
    }
    f.SetStatusText("Read Flash ...");
    f.ProcessMessages();
    EXPECT_TRUE(ran);
}

} // namespace
