#include "window_fixture.h"

#include "chip_search_form.h"
#include "encoding.h"
#include "message_table.h"
#include "orix_hex_editor_ex.h"
#include "unsaved_edit.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <cstring>

namespace {

using ChipSearchTest = WindowTest;

// The entries as "kind|maker|model|pos".
QStringList Entries() {
    QStringList entries;
    QTreeWidget* list = Form3->ListView1;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* e = list->topLevelItem(i);
        entries << e->text(0) + "|" + e->text(1) + "|" + e->text(2) + "|" + e->text(3);
    }
    return entries;
}

void Search(const QString& text) {
    Form3->ComboBox1->setEditText(text);
}

// The records the search text lists, as "0,3,6".
std::string Found(const char* text) {
    Search(QString::fromUtf8(text));
    QStringList positions;
    for (int i = 0; i < Form3->ListView1->topLevelItemCount(); ++i)
        positions << Form3->ListView1->topLevelItem(i)->text(3);
    return positions.join(",").toStdString();
}

std::string Joined(const std::vector<int>& records) {
    std::string joined;
    for (const int r : records) joined += (joined.empty() ? "" : ",") + std::to_string(r);
    return joined;
}

void Choose(int entry) {
    Form3->ListView1->setCurrentItem(Form3->ListView1->topLevelItem(entry));
}

const std::vector<TestChip> kChips = {
    {"25_flash,W,X", 1024},
    {"25_flash,W,Y", 2048},
    {"24_eeprom,ATMEL,AT24C02", 256},
    {"SPI", 64}, // fewer than three fields
};

TEST_F(ChipSearchTest, ShowingListsEveryRecordWhateverTheTextHolds) {
    WriteDatabase(kChips);
    WriteSettings("[DEVICE]\nLANGU=2\n");
    Start();
    Search("no such chip");
    EXPECT_TRUE(Entries().isEmpty());

    CloseNextModal([](QWidget* modal) {
        EXPECT_EQ(modal, Form3);
        EXPECT_EQ(Form3->ComboBox1->currentText(), "no such chip") << "the text is kept";
        EXPECT_EQ(Entries(), QStringList({"25_flash|W|X|0", "25_flash|W|Y|1",
                                          "24_eeprom|ATMEL|AT24C02|2", "SPI|||3"}));
        QTreeWidget* list = Form3->ListView1;
        ASSERT_EQ(list->columnCount(), 4);
        const char* captions[] = {"Type", "Manufacturer", "Name", "pos"};
        const int widths[] = {80, 80, 100, 1};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(list->headerItem()->text(c), captions[c]);
            EXPECT_EQ(list->columnWidth(c), widths[c]);
        }
        EXPECT_FALSE(Form3->BitBtn1->isEnabled()) << "no entry is selected after the listing";
    });
    QTest::mouseClick(Main().BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(Form3->isVisible());

    // The column captions follow the language at every listing.
    Main().fantiClick();
    Form3->FormShow();
    EXPECT_EQ(Form3->ListView1->headerItem()->text(0), "類型");
    EXPECT_EQ(Form3->ListView1->headerItem()->text(2), "名稱");
}

TEST_F(ChipSearchTest, FilterIsAPartOfTheStoredNameInItsLetterCase) {
    const std::string maker = Utf8ToCp936("华邦");
    std::vector<TestChip> chips = kChips;
    chips.push_back({"25_flash," + maker + ",W25Q80", 1024 * 1024});
    WriteDatabase(chips);
    Start();
    Form3->FormShow();
    struct Case {
        const char* text;
        std::vector<int> found;
    } cases[] = {
        {"   ", {}},
        {"W,X", {0}}, // across the comma between manufacturer and model
        {" W,X", {0}},
        {"W,X\t ", {0}},
        {"w,x", {}},
        {"25_FLASH", {}},
        {"25_flash", {0, 1, 4}},
        {"flash,W", {0, 1}},
        {"SPI", {3}},
        {"华邦,W25", {4}},
        {",", {0, 1, 2, 4}},
        {"X,", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.text), Joined(c.found)) << "search text '" << c.text << "'";
    Search("W,Y");
    EXPECT_EQ(Entries(), QStringList({"25_flash|W|Y|1"}));
    Search("华邦");
    EXPECT_EQ(Entries(), QStringList({"25_flash|华邦|W25Q80|4"}));

    // A restore from minimized is no new showing: the list still follows the text.
    Form3->show();
    Search("W25Q8");
    ASSERT_EQ(Entries().size(), 1);
    Form3->showMinimized();
    QApplication::processEvents();
    Form3->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(Entries(), QStringList({"25_flash|华邦|W25Q80|4"}));
}

// A match begins where a character begins: the second byte of a Chinese character (閃 is
// E9 57, 華 is C8 41 in code page 936) is no "W" or "A", and the bytes across two characters
// are no third one (存華 is B4 E6 C8 41, and E6 C8 is 嫒).
TEST_F(ChipSearchTest, AMatchNeverBeginsInsideAChineseCharacter) {
    const auto gbk = [](const char* text) { return Utf8ToCp936(text); };
    ASSERT_EQ(gbk("閃華"), "\xE9\x57\xC8\x41");
    WriteDatabase({
        {gbk("閃存,華邦,X1")},   // 0: Chinese kind and manufacturer
        {"WA,AW,W1"},            // 1
        {"SPI,Win\xE9"},         // 2: ends in a lead byte without its second byte
        {gbk("25,華邦,W25Q80")}, // 3
        {gbk("閃,X,Y")},         // 4
        {gbk("K,M,芯片W")},      // 5: W right behind a Chinese character
        {gbk("K,M,存華")},       // 6
        {"K,M,Q??"},             // 7: what a character outside 936 (ß) would become
    });
    Start();
    const struct Case {
        const char* text;
        std::vector<int> found;
    } cases[] = {
        {"W", {1, 2, 3, 5}}, {"A", {1}},    {"w", {}},          {"華邦", {0, 3}}, {"閃", {0, 4}},
        {"存,華", {0}},      {"W存", {}},   {"嫒", {}},         {"存華", {6}},    {"片W", {5}},
        {"n", {2}},          {"X", {0, 4}}, {" 華", {0, 3, 6}}, {"", {}},         {"  ", {}},
        {"?", {7}},          {"ß", {}},     {"Qß", {}},         {"가", {}},
    };
    for (const int32_t language : {0, 2}) {
        SCOPED_TRACE(::testing::Message() << "language " << language);
        Main().State.Language = language;
        for (const Case& c : cases)
            EXPECT_EQ(Found(c.text), Joined(c.found)) << "search text '" << c.text << "'";
    }
}

TEST_F(ChipSearchTest, NameWithoutItsNulIsReadNoFurtherThanItsField) {
    ChipRecord full{};
    const std::string name = "25_flash,W," + std::string(37, 'Z');
    ASSERT_EQ(name.size(), sizeof full.Name);
    std::memcpy(full.Name, name.data(), sizeof full.Name);
    full.ChipId = 0x51515151; // "QQQQ" right behind the name
    WriteFile("Pyrolan.Dat", DatabaseFile({full}));
    Start();
    Form3->FormShow();
    EXPECT_EQ(Entries(), QStringList({"25_flash|W|" + QString(37, 'Z') + "|0"}));
    Search("ZQ");
    EXPECT_TRUE(Entries().isEmpty());
    Search("ZZZZ");
    EXPECT_EQ(Entries().size(), 1);
}

TEST_F(ChipSearchTest, SelectAndDoubleClickSelectTheChipInTheMainWindow) {
    WriteDatabase(kChips);
    Start();
    TForm1& f = Main();
    ASSERT_EQ(f.State.ChipIndex, 0);

    // Select: the button is enabled only while an entry is selected.
    CloseNextModal([](QWidget*) {
        EXPECT_FALSE(Form3->BitBtn1->isEnabled());
        Form3->BitBtn1Click(); // nothing selected: nothing happens
        EXPECT_TRUE(Form3->isVisible());
        Search("AT24");
        Choose(0);
        EXPECT_TRUE(Form3->BitBtn1->isEnabled());
        QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
        EXPECT_FALSE(Form3->isVisible()) << "Select closes the dialog";
    });
    f.BitBtn2Click();
    EXPECT_EQ(f.State.ChipIndex, 2);
    EXPECT_EQ(f.ComboBox1->currentText(), "24_eeprom");
    EXPECT_EQ(f.ComboBox2->currentText(), "ATMEL");
    EXPECT_EQ(f.ComboBox3->currentText(), "AT24C02");
    EXPECT_EQ(f.FlashEditor->GetDataSize(), 256) << "the hex view holds the chip";
    EXPECT_EQ(f.State.KindIndex, 0) << "the saved positions stay those of the chip before";

    // A double click on an entry.
    CloseNextModal([](QWidget*) {
        QTreeWidget* list = Form3->ListView1;
        const QRect rect = list->visualItemRect(list->topLevelItem(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    });
    f.BitBtn2Click();
    EXPECT_EQ(f.State.ChipIndex, 1);
    EXPECT_EQ(f.ComboBox3->currentText(), "Y");
    EXPECT_EQ(f.FlashEditor->GetDataSize(), 2048);
}

// Select selects the entry's own record, or, when the lists cannot select it (they look parts
// up without regard to letter case and never list an empty model), says so and changes
// nothing: the lists always show the chip that the operations use.
TEST_F(ChipSearchTest, SelectTakesTheEntrysOwnRecordOrChangesNothing) {
    WriteDatabase({
        {"FLASH,W,X", 1024}, // 0
        {"flash,M,Y", 2048}, // 1: its kind is listed as FLASH
        {"EE,A,Z", 256},     // 2
        {"Z,N,", 512},       // 3: no model
        {"EE,A,z", 128},     // 4: the model Z of record 2
        {"EE,A,Z", 64},      // 5: the name of record 2
        {"EE,,B", 4096},     // 6: no manufacturer
        {"EE,a,Q", 8192},    // 7: the manufacturer A of record 2
        {"SPI", 64},         // 8: one field
    });
    Start();
    TForm1& f = Main();
    const struct Case {
        int record;
        bool selectable;
        const char *kind, *maker, *model; // what the lists then show
    } cases[] = {
        {0, true, "FLASH", "W", "X"}, {1, false, "", "", ""}, {2, true, "EE", "A", "Z"},
        {3, false, "", "", ""},       {4, false, "", "", ""}, {5, false, "", "", ""},
        {6, true, "EE", "", "B"},     {7, false, "", "", ""}, {8, false, "", "", ""},
    };
    for (const int32_t language : {0, 2}) {
        f.State.Language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE("record " + std::to_string(c.record));
            PickKindAndTypeOverByteThree(f, 1);
            ASSERT_EQ(f.State.ChipIndex, 2); // EE,A,Z
            const QStringList lists = {f.ComboBox1->currentText(), f.ComboBox2->currentText(),
                                       f.ComboBox3->currentText()};
            boxes_.clear();
            Form3->show();
            Form3->FormShow();
            Choose(c.record);
            Form3->BitBtn1Click();
            if (c.selectable) {
                EXPECT_TRUE(boxes_.empty());
                EXPECT_FALSE(Form3->isVisible());
                EXPECT_EQ(f.State.ChipIndex, c.record);
                EXPECT_EQ(f.ComboBox1->currentText(), c.kind);
                EXPECT_EQ(f.ComboBox2->currentText(), c.maker);
                EXPECT_EQ(f.ComboBox3->currentText(), c.model);
                EXPECT_EQ(f.FlashEditor->GetDataSize(),
                          static_cast<int32_t>(f.State.ChipTable[c.record].Capacity));
                EXPECT_EQ(f.State.ImageBuffer[3], 0x5A) << "the typed byte is taken over";
            } else {
                ASSERT_EQ(boxes_.size(), 1u);
                EXPECT_EQ(boxes_[0].Caption, "Error");
                EXPECT_EQ(boxes_[0].Text, Message(MsgChipNotSelectable, language));
                EXPECT_TRUE(Form3->isVisible()) << "another entry can be chosen";
                EXPECT_EQ(f.State.ChipIndex, 2);
                EXPECT_EQ(QStringList({f.ComboBox1->currentText(), f.ComboBox2->currentText(),
                                       f.ComboBox3->currentText()}),
                          lists);
                EXPECT_TRUE(f.FlashEditor->GetModified()) << "the view is left as it was";
                EXPECT_EQ(f.FlashEditor->GetDataAt(3), 0x5A);
                Form3->close();
            }
        }
    }
}

TEST_F(ChipSearchTest, ClosingProbesTheProgrammerAgain) {
    WriteDatabase(kChips);
    Start();
    PlugProgrammer();
    const int lines = Main().LogLines().size();
    CloseNextModal([](QWidget*) { QTest::mouseClick(Form3->BitBtn2, Qt::LeftButton); });
    Main().BitBtn2Click();
    EXPECT_EQ(Main().LogLines().size(), lines + 1);
    EXPECT_EQ(Panel(1), "准备好");
}

TEST_F(ChipSearchTest, CaptionsFollowTheLanguageWithoutTouchingTheMainWindow) {
    Start();
    Main().EnlishClick();
    EXPECT_EQ(Form3->windowTitle(), "Chip Select");
    EXPECT_EQ(Form3->Label1->text(), "Find");
    EXPECT_EQ(Form3->BitBtn1->text(), "Select");
    EXPECT_EQ(Form3->BitBtn2->text(), "Quit");
    EXPECT_EQ(Main().Label1->text(), "Type");
    EXPECT_EQ(Main().BitBtn1->text(), "Test");
    EXPECT_EQ(Main().BitBtn2->text(), "Find");
}

} // namespace
