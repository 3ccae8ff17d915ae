#include "window_fixture.h"

#include "chip_editor_form.h"
#include "chip_editor_grid.h"
#include "chip_size_list.h"
#include "encoding.h"
#include "fill_form.h"
#include "message_table.h"
#include "orix_hex_editor_ex.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

TEST(ChipSizeListTest, SizeListItem) {
    struct Case {
        uint32_t capacity;
        int index;
    } cases[] = {{64, 0}, {2 * 1024 * 1024, 15}, {3 * 1024 * 1024, 14}, {63, -1},
                 {0, -1}, {0x4000000, 20},       {0x8000000, -1},       {0x8000040, 0}};
    for (const Case& c : cases) EXPECT_EQ(SizeListIndex(c.capacity), c.index) << c.capacity;
    EXPECT_STREQ(SizeListText(15), "2MB");
}

using ChipListTest = WindowTest;

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

TEST_F(ChipListTest, ListsFollowTheTwoCompareRules) {
    WriteDatabase({
        {"25 flash,W,X", 1024},
        {"25 flash,W,Y", 2048},
        {"SPI,Win,A1", 4096},
        {"spi,Win,A2", 8192},  // differs only in case: never selectable
        {"SPI,Win,A1", 16384}, // duplicate model: the first one counts
        {"SPI,Win,B1", 3 * 1024 * 1024, 16},
        {"SPI", 32}, // fewer than three fields
        {"SPI,Solo", 64},
    });
    Start();
    TForm1& f = Main();
    EXPECT_EQ(Items(f.ComboBox1), QStringList({"25", "SPI"}));
    EXPECT_EQ(Items(f.ComboBox2), QStringList({"flash"}));
    EXPECT_EQ(Items(f.ComboBox3), QStringList({"W"}));
    EXPECT_EQ(f.State.ChipIndex, 0);

    f.SelectChip(1, 0, 1);
    EXPECT_EQ(Items(f.ComboBox2), QStringList({"Win", "Solo"}));
    EXPECT_EQ(Items(f.ComboBox3), QStringList({"A1", "B1"}));
    EXPECT_EQ(f.State.ChipIndex, 5);
    EXPECT_EQ(f.Edit1->text(), "3145728");
    EXPECT_EQ(f.ComboBox5->currentText(), "1MB");
    EXPECT_EQ(f.Edit2->text(), "16");
    EXPECT_EQ(f.FlashEditor->GetDataSize(), 3 * 1024 * 1024);

    f.SelectChip(1, 0, 0);
    EXPECT_EQ(f.State.ChipIndex, 2) << "first record of a duplicate model";

    // A manufacturer without models keeps the lists usable and selects nothing.
    f.SelectChip(1, 1, 0);
    EXPECT_EQ(Items(f.ComboBox3), QStringList());
    EXPECT_EQ(f.State.ChipIndex, 2);
    EXPECT_EQ(f.ComboBox3->currentIndex(), -1);
}

TEST_F(ChipListTest, PositionsBeyondTheListsSelectNothing) {
    WriteDatabase({{"K,M,A", 4096, 256}, {"K,M,B", 32, 8}});
    Start();
    TForm1& f = Main();
    f.SelectChip(0, 0, 1);
    EXPECT_EQ(f.State.ChipIndex, 1);
    EXPECT_EQ(f.ComboBox5->currentText(), "4KB") << "below 64 bytes the size list stays";
    f.SelectChip(0, 0, 0);
    for (auto [k, m, n] :
         {std::tuple{0, 0, 7}, std::tuple{0, 3, 0}, std::tuple{5, 0, 0}, std::tuple{-1, -1, -1}}) {
        f.FlashEditor->SetDataAt(3, 0x12);
        f.FlashEditor->SetModified(true);
        f.SelectChip(k, m, n);
        EXPECT_EQ(f.State.ChipIndex, 0);
        EXPECT_EQ(f.Edit1->text(), "4096");
        EXPECT_EQ(f.FlashEditor->GetDataSize(), 4096) << "reloaded with the previous chip";
        EXPECT_FALSE(f.FlashEditor->GetModified()) << "reloaded with the previous chip";
    }
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
}

// Records without a kind or a manufacturer come before the items that the positions name: the
// lists read those positions as the items, never as the empty text of a list still being built.
TEST_F(ChipListTest, ARecordWithoutKindOrMakerIsNeverListedUnderAnother) {
    WriteDatabase(
        {{",A,m0", 64}, {"K,A,m1", 128}, {"K,,m2", 256}, {"K,B,m3", 512}, {"K,,m4", 1024}});
    WriteSettings("[CHIP]\nINDEX1=1\nINDEX2=0\nINDEX3=0\n");
    Start();
    TForm1& f = Main();
    EXPECT_EQ(f.State.ChipIndex, 1) << "restored while the kind list was first built";
    EXPECT_EQ(Items(f.ComboBox1), QStringList({"", "K"}));
    const struct Case {
        int kind, maker, model;
        int chip;
        QStringList models;
    } cases[] = {
        {1, 1, 0, 3, {"m3"}},
        {1, 0, 0, 1, {"m1"}},
        {0, 0, 0, 0, {"m0"}},
        // A manufacturer position beyond the list is the empty manufacturer, and the list
        // shows no manufacturer.
        {1, 5, 1, 4, {"m2", "m4"}},
    };
    for (const Case& c : cases) {
        f.SelectChip(c.kind, c.maker, c.model);
        EXPECT_EQ(f.State.ChipIndex, c.chip) << c.kind << "," << c.maker << "," << c.model;
        EXPECT_EQ(Items(f.ComboBox3), c.models) << c.kind << "," << c.maker;
    }
    EXPECT_EQ(Items(f.ComboBox2), QStringList({"A", "B"}));
    EXPECT_EQ(f.ComboBox2->currentIndex(), -1);
}

// A record without a kind has an item of its own, the empty one: a kind position outside the
// kind list, whether saved, passed or found for a kind the table lost, never selects it.
class OutsideTheListsTest : public ChipListTest {
protected:
    void StartWith(const std::string& settings) {
        WriteDatabase({{"SPI_FLASH,Winbond,W25X40", 4096, 256, 0xEF3013},
                       {",Atmel,AT24C02", 256, 8, 0, Eeprom24}});
        WriteSettings(settings);
        Start();
    }
    std::tuple<int, int, int> Shown() {
        TForm1& f = Main();
        return {f.ComboBox1->currentIndex(), f.ComboBox2->currentIndex(),
                f.ComboBox3->currentIndex()};
    }
};

TEST_F(OutsideTheListsTest, ASavedKindPositionOutsideTheListGivesWayToTheFirstChip) {
    StartWith("[CHIP]\nINDEX1=2\nINDEX2=0\nINDEX3=0\n");
    TForm1& f = Main();
    EXPECT_EQ(Items(f.ComboBox1), QStringList({"SPI_FLASH", ""}));
    EXPECT_EQ(f.State.ChipIndex, 0);
    EXPECT_EQ(Shown(), std::tuple(0, 0, 0));
    EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
              std::tuple(0, 0, 0));
}

TEST_F(OutsideTheListsTest, PositionsOutsideTheirListsSelectNoRecord) {
    StartWith("");
    TForm1& f = Main();
    const struct {
        int32_t kind, maker, model;
        int32_t chip; // -1: none, the chip before stays
    } cases[] = {
        {0, 0, 0, 0},     {1, 0, 0, 1},                    // each at its own items
        {2, 0, 0, -1},    {-1, 0, 0, -1},  {3, 0, 0, -1},  // kind: size, -1, beyond
        {-1, -1, -1, -1}, {2, -1, -1, -1},                 //
        {0, 1, 0, -1},    {0, -1, 0, -1},  {1, 1, 0, -1},  // manufacturer: size, -1
        {1, -1, 0, -1},   {0, 0, 1, -1},   {0, 0, -1, -1}, // model: size, -1
        {1, 0, 1, -1},    {1, 0, -1, -1},
    };
    for (const int32_t before : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "from chip " << before << ": " << c.kind << ","
                                              << c.maker << "," << c.model);
            f.SelectChip(before, 0, 0);
            ASSERT_EQ(f.State.ChipIndex, before);
            const QString capacity = f.Edit1->text();
            EXPECT_EQ(f.ChipAt(c.kind, c.maker, c.model), c.chip);
            f.SelectChip(c.kind, c.maker, c.model);
            EXPECT_EQ(f.State.ChipIndex, c.chip < 0 ? before : c.chip);
            if (c.chip < 0) {
                EXPECT_EQ(f.Edit1->text(), capacity);
            } else {
                EXPECT_EQ(Shown(), std::tuple(c.kind, c.maker, c.model));
            }
            if (c.kind < 0 || c.kind > 1) {
                EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
                EXPECT_EQ(f.ComboBox2->count() + f.ComboBox3->count(), 0)
                    << "no kind, no manufacturers or models";
            }
        }
    }
}

// The editor took the kind of the chip in use away: the kind it was shown under is gone, so
// the lists show the chip at its own items, the empty kind included.
TEST_F(OutsideTheListsTest, AKindTheTableLostIsLookedUpAsNoKind) {
    StartWith("");
    TForm1& f = Main();
    ASSERT_EQ(f.State.ChipIndex, 0);
    SetChipName(f.State.ChipTable[0], ",Winbond,W25X40");
    f.ReloadChipLists();
    EXPECT_EQ(Items(f.ComboBox1), QStringList({""}));
    EXPECT_EQ(f.State.ChipIndex, 0);
    EXPECT_EQ(Shown(), std::tuple(0, 0, 0));
    EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
              std::tuple(0, 0, 0));
}

TEST_F(ChipListTest, HandlersSelectTheFirstModelOfAPick) {
    WriteDatabase({{"K1,M1,A", 64}, {"K1,M2,B", 128}, {"K1,M2,C", 256}, {"K2,M3,D", 512}});
    Start();
    TForm1& f = Main();
    f.ComboBox1->setCurrentIndex(1);
    f.ComboBox1Change();
    EXPECT_EQ(f.State.ChipIndex, 3);
    EXPECT_EQ(f.State.KindIndex, 1);
    f.ComboBox1->setCurrentIndex(0);
    f.ComboBox1Change();
    f.ComboBox2->setCurrentIndex(1);
    f.ComboBox2Change();
    EXPECT_EQ(f.State.ChipIndex, 1);
    f.ComboBox3->setCurrentIndex(1);
    f.ComboBox3Change();
    EXPECT_EQ(f.State.ChipIndex, 2);
    EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
              std::tuple(0, 1, 1));

    // Typing in the model list leaves it without a selection: nothing is selected.
    QTest::keyClicks(f.ComboBox3->lineEdit(), "x");
    EXPECT_EQ(f.State.ModelIndex, -1);
    EXPECT_EQ(f.State.ChipIndex, 2);
}

TEST_F(ChipListTest, KindsAccumulate) {
    WriteDatabase({{"K1,M,A", 64}, {"K2,M,B", 128}});
    Start();
    TForm1& f = Main();
    // A table without K1 (as the editor's reload leaves it): the kind stays listed.
    f.State.ChipTable[0] = f.State.ChipTable[1];
    f.State.ChipTable[1] = ChipRecord{};
    f.SelectChip(1, 0, 0);
    EXPECT_EQ(Items(f.ComboBox1), QStringList({"K1", "K2"}));
    EXPECT_EQ(f.State.ChipIndex, 0);
}

TEST_F(ChipListTest, ListsShowChineseNamesAndSpeakUtf8) {
    const std::string maker = Utf8ToCp936("华邦");
    // A GBK trail byte can be an ASCII letter: 0xC4 0x61 and 0xC4 0x41 are two characters.
    const std::string a = "\xC4\x61", b = "\xC4\x41";
    WriteDatabase({{"FLASH," + maker + ",W25Q80", 1024 * 1024},
                   {"FLASH," + maker + "," + a, 64},
                   {"FLASH," + maker + "," + b, 128}});
    Start();
    TForm1& f = Main();
    EXPECT_EQ(f.ComboBox2->currentText(), "华邦");
    EXPECT_EQ(f.ChipListText(ChipList::Maker), "华邦");
    ASSERT_EQ(f.ComboBox3->count(), 3) << "no case folding inside a Chinese character";
    int32_t k = -1, m = -1, n = -1;
    ASSERT_TRUE(f.ChipPositions(2, k, m, n));
    EXPECT_EQ(std::tuple(k, m, n), std::tuple(0, 0, 2));
    EXPECT_EQ(f.ChipAt(0, 0, 2), 2);
    f.SelectChip(0, 0, 2);
    EXPECT_EQ(f.State.ChipIndex, 2);
    EXPECT_EQ(f.ChipListText(ChipList::Model), Cp936ToUtf8(b));
}

TEST_F(ChipListTest, ReloadKeepsTheChipShownAfterTheTableChanged) {
    WriteDatabase({{"K1,M,A", 64}, {"K2,M,B", 128}, {"K2,M,C", 256}});
    WriteSettings("[CHIP]\nINDEX1=1\nINDEX2=0\nINDEX3=1\n");
    Start();
    TForm1& f = Main();
    ASSERT_EQ(f.State.ChipIndex, 2);
    // The editor saved a table without K1 and with a new record in front of C.
    const auto put = [&f](int slot, const char* name, uint32_t capacity) {
        ChipRecord& r = f.State.ChipTable[slot];
        r = ChipRecord{};
        SetChipName(r, name);
        r.Capacity = capacity;
    };
    put(0, "K2,M,B", 128);
    put(1, "K2,M,X", 512);
    put(2, "K2,M,C", 1024);
    put(3, "", 0);
    f.FlashEditor->SetDataAt(3, 0x12);
    f.FlashEditor->SetModified(true);
    f.ReloadChipLists();
    EXPECT_EQ(f.State.ImageBuffer[3], 0x12) << "view edits are kept";
    EXPECT_EQ(f.FlashEditor->GetDataAt(3), 0x12);
    EXPECT_EQ(Items(f.ComboBox1), QStringList({"K2"}));
    EXPECT_EQ(Items(f.ComboBox3), QStringList({"B", "X", "C"}));
    EXPECT_EQ(f.State.ChipIndex, 2);
    EXPECT_EQ(f.ComboBox3->currentText(), "C");
    EXPECT_EQ(f.Edit1->text(), "1024");
    EXPECT_EQ(f.FlashEditor->GetDataSize(), 1024);
    EXPECT_EQ(std::tuple(f.State.KindIndex, f.State.MakerIndex, f.State.ModelIndex),
              std::tuple(0, 0, 2));

    // The chip shown is gone: the first chip.
    put(2, "", 0);
    f.ReloadChipLists();
    EXPECT_EQ(f.State.ChipIndex, 0);
    EXPECT_EQ(f.ComboBox3->currentText(), "B");

    // Nothing left: no stale record stays selected.
    put(0, "", 0);
    f.State.ChipIndex = 1;
    f.ReloadChipLists();
    EXPECT_EQ(f.State.ChipIndex, 0);
    EXPECT_EQ(f.ComboBox1->count(), 0);
}

// With every record gone, the program works as without a chip database at all, whether the
// chip database editor deleted them while the program ran or the program starts with a file
// that holds only the end record. That end record keeps the last 48 bytes its slot held (the
// deleted chip's capacity, page size and identification), and they never count as a chip.
class NoChipLeftTest : public WindowTest {
protected:
    static constexpr uint32_t kCapacity = 8192;

    static ChipRecord DeletedChip() {
        ChipRecord r{};
        SetChipName(r, "SPI_FLASH,Winbond,W25X80");
        r.Capacity = kCapacity;
        r.PageSize = 256;
        r.ChipId = 0xEF3014;
        r.Delay = 100;
        return r;
    }

    // What a person sees of the chip in use: an 8 KiB image opened, then Read, Save and the
    // fill dialog's end address.
    std::vector<std::string> Outcome() {
        TForm1& f = Main();
        std::vector<std::string> seen;
        const bool none = std::memcmp(&f.State.SelectedChip(), &kNoChip, sizeof kNoChip) == 0;
        seen.push_back(none ? "no chip in use" : "a record in use");
        WriteFile("image.bin", std::string(kCapacity, '\x5A'));
        ChooseFile("image.bin");
        f.ToolOpen->click();
        seen.push_back("view after Open " + std::to_string(f.FlashEditor->GetDataSize()));
        const std::pair<const char*, QToolButton*> operations[] = {
            {"Read", f.ToolRead},     {"Erase", f.ToolErase}, {"Write", f.ToolWrite},
            {"Verify", f.ToolVerify}, {"Auto", f.ToolAuto},   {"Blank check", f.ToolBank}};
        for (const auto& [name, button] : operations) {
            const size_t opens = Emu().Records(EMU_CALL_OPEN).size();
            const int lines = f.LogLines().size();
            boxes_.clear();
            button->click();
            for (const MessageBoxRequest& box : boxes_)
                seen.push_back(std::string(name) + " box " + box.Caption + ": " + box.Text);
            seen.push_back(std::string(name) + " opened the link " +
                           std::to_string(Emu().Records(EMU_CALL_OPEN).size() - opens) +
                           " times, logged " + std::to_string(f.LogLines().size() - lines));
        }
        seen.push_back("data length " + std::to_string(f.State.DataLength));
        ChooseFile("saved.bin");
        f.ToolSave->click();
        seen.push_back("saved " + std::to_string(ReadFile("saved.bin").size()) + " bytes");
        std::string fillEnd;
        CloseNextModal([&fillEnd](QWidget*) { fillEnd = Form4->Edit4->text().toStdString(); });
        f.ToolFill->click();
        seen.push_back("fill ends at " + fillEnd);
        return seen;
    }

    void StartIn(int32_t language) {
        WriteSettings("[DEVICE]\nchip=1\nLANGU=" + std::to_string(language) + "\n");
        PlugProgrammer();
        Emu().set_chip(EMU_FLASH25, kCapacity, 256, DeletedChip().ChipId);
        Start();
    }

    static constexpr ChipRecord kNoChip{};
};

TEST_F(NoChipLeftTest, EveryRecordDeletedWorksAsWithoutAChipDatabase) {
    for (const int32_t language : {0, 1, 2}) {
        SCOPED_TRACE(::testing::Message() << "language " << language);
        std::filesystem::remove(Path("Pyrolan.Dat"));
        StartIn(language);
        const std::vector<std::string> without = Outcome();
        // No chip is chosen, whatever the operation: none reaches the programmer.
        for (const char* name : {"Read", "Erase", "Write", "Verify", "Auto", "Blank check"}) {
            const std::string box = std::string(name) + " box Error: ";
            EXPECT_NE(
                std::find(without.begin(), without.end(), box + Message(MsgNoChipChosen, language)),
                without.end())
                << name;
            EXPECT_NE(std::find(without.begin(), without.end(),
                                std::string(name) + " opened the link 0 times, logged 0"),
                      without.end())
                << name;
        }
        DestroyForms();

        // The editor deletes every row, saves and closes.
        WriteFile("Pyrolan.Dat", DatabaseFile({DeletedChip()}));
        StartIn(language);
        TForm1& f = Main();
        ASSERT_EQ(f.State.SelectedChip().Capacity, kCapacity);
        f.FlashEditor->SetDataAt(3, 0x12);
        f.FlashEditor->SetModified(true);
        CloseNextModal([](QWidget*) {
            while (Form2->StringGrid1->RowCount() > 1)
                QTest::mouseClick(Form2->BtnDelete, Qt::LeftButton);
            QTest::mouseClick(Form2->BtnSave, Qt::LeftButton);
        });
        f.N3->trigger();
        const std::string file = ReadFile("Pyrolan.Dat");
        ASSERT_EQ(file.size(), kChipRecordSize);
        const ChipRecord end = ChipRecordFromBytes(reinterpret_cast<const uint8_t*>(file.data()));
        ASSERT_TRUE(IsEndRecord(end));
        ASSERT_EQ(end.Capacity, kCapacity) << "the end record keeps what its slot held";
        EXPECT_EQ(f.State.ImageBuffer[3], 0x12) << "the view's edit was taken over";
        EXPECT_EQ(f.FlashEditor->GetDataSize(), 0);
        EXPECT_EQ(f.ComboBox1->count(), 0);
        EXPECT_EQ(QStringList({f.Edit1->text(), f.ComboBox5->currentText(), f.Edit2->text()}),
                  QStringList({"", "", ""}))
            << "nothing of the deleted chip is shown";
        EXPECT_EQ(Outcome(), without);
        DestroyForms();

        // The program starts again with that file.
        StartIn(language);
        EXPECT_EQ(Main().FlashEditor->GetDataSize(), 0);
        EXPECT_EQ(Outcome(), without);
        DestroyForms();
    }
}

} // namespace
