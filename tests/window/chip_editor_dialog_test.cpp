#include "window_fixture.h"

#include "chip_editor_form.h"
#include "chip_editor_grid.h"
#include "chip_editor_rows.h"
#include "encoding.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

struct Chip {
    const char* Name;
    uint8_t Family = Flash25;
    uint8_t Algorithm = 0;
    uint32_t Capacity = 4096;
    uint16_t PageSize = 256;
    uint8_t Voltage = 0;
    uint16_t EepromSize = 0;
    uint8_t EepromPage = 1;
    uint32_t ChipId = 0;
    uint16_t Delay = 100;
    uint16_t XmlLink = 0;
};

ChipRecord RecordOf(const Chip& c) {
    ChipRecord r{};
    SetChipName(r, c.Name);
    r.ChipId = c.ChipId;
    r.Capacity = c.Capacity;
    r.PageSize = c.PageSize;
    r.Family = c.Family;
    r.Algorithm = c.Algorithm;
    r.Delay = c.Delay;
    r.XmlLink = c.XmlLink;
    r.EepromSize = c.EepromSize;
    r.EepromPage = c.EepromPage;
    r.Voltage = c.Voltage;
    return r;
}

// The file bytes of the records and a zero end record.
std::string FileOf(const std::vector<Chip>& chips) {
    std::vector<ChipRecord> records;
    for (const Chip& c : chips) records.push_back(RecordOf(c));
    return DatabaseFile(records);
}

class ChipEditorTest : public WindowTest {
protected:
    void StartWith(const std::vector<Chip>& chips, const std::string& settings = "") {
        WriteFile("Pyrolan.Dat", FileOf(chips));
        if (!settings.empty()) WriteSettings(settings);
        Start();
    }
    TForm2& Editor() { return *Form2; }
    // A failed save of the chip database leaves no temporary file beside it.
    void ExpectNoTemporaryFileLeft() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            EXPECT_EQ(entry.path().filename().string().find(".Pyrolan.Dat."), std::string::npos)
                << "no temporary file is left behind";
    }
    TChipEditorGrid& Grid() { return *Form2->StringGrid1; }
    // Shows the dialog (without waiting in its loop), which reloads and lists the file.
    void ShowEditor() {
        Form2->hide();
        Form2->show();
    }
    QPoint CellCentre(int column, int row) {
        return Grid().visualRect(Grid().model()->index(row - 1, column)).center();
    }
    void ClickCell(int column, int row) {
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(column, row));
    }
    void DoubleClickRow(int row) {
        Grid().scrollToItem(Grid().item(row - 1, 1));
        ClickCell(1, row);
        QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(1, row));
    }
    // Types text as the keyboard delivers it, one key event for each character.
    static void Type(QWidget* widget, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
    // Types text in place of all the box holds.
    static void Retype(QLineEdit* edit, const QString& text) {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        Type(edit, text);
    }
    // Edits the cell in place as a person does: F2 on the current cell, the text in place of
    // the old one, Enter. (A click on the cell that is current already would open a second
    // editor once the double click time has passed.)
    void TypeIntoCell(int column, int row, const QString& text) {
        Grid().setCurrentCell(row - 1, column);
        QTest::keyClick(&Grid(), Qt::Key_F2);
        // An editor closed before waits for its deletion, hidden.
        QLineEdit* cellEditor = nullptr;
        for (QLineEdit* edit : Grid().findChildren<QLineEdit*>())
            if (edit->isVisible()) cellEditor = edit;
        ASSERT_NE(cellEditor, nullptr) << "F2 opens the cell's editor";
        Retype(cellEditor, text);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QApplication::processEvents(); // the editor hands its text over in a posted call
    }
    std::string Database() const { return ReadFile("Pyrolan.Dat"); }
    std::string LastBox() const { return boxes_.empty() ? std::string() : boxes_.back().Text; }
};

TEST_F(ChipEditorTest, EveryFamilyComesBackUnchanged) {
    const std::vector<Chip> chips = {
        {"SPI_FLASH,WINBOND,W25Q64", Flash25, 1, 8 * 1024 * 1024, 256, 0, 0, 1, 0xEF4017, 3000, 5},
        {"24_EEPROM,ATMEL,AT24C64", Eeprom24, 1, 8192, 32, 2, 8192, 32, 0, 100, 0},
        {"93_EEPROM,ATMEL,AT93C66", Eeprom93, 9, 512, 1, 0, 512, 1, 0, 200, 0},
        {"93_EEPROM,ATMEL,AT93C66-16", Eeprom93, 89, 512, 2, 0, 512, 2, 0, 200, 0},
        {"25_EEPROM,ST,M95080", Eeprom25, 1, 1024, 32, 1, 1024, 32, 0, 100, 1},
        {"95_EEPROM,ST,M95040", Eeprom95, 0, 512, 16, 0, 512, 16, 0, 100, 65535},
    };
    StartWith(chips);
    ShowEditor();
    ASSERT_EQ(Grid().RowCount(), 7);
    EXPECT_EQ(Grid().Cells(1), (EditorRow{"SPI_FLASH", "WINBOND", "W25Q64", "0xEF4017", "8388608",
                                          "256", "0", "1", "3000", "0", "0", "1", "5"}));
    const int widths[] = {75, 75, 75, 60, 60, 60, 60, 60, 60, 60, 75, 60, 60};
    for (int c = 0; c < kEditorColumns; ++c) {
        EXPECT_EQ(Grid().columnWidth(c), widths[c]) << c;
        EXPECT_EQ(Grid().horizontalHeaderItem(c)->text(),
                  QString::fromUtf8(EditorColumnCaptions[c]));
    }

    struct Shown {
        const char *size, *algorithm, *voltage, *eepromSize, *eepromPage;
    } shown[] = {
        {"8MB", "SST SPI flash", "3.3V", "0B", "1"},
        {"8KB", "大于等于4KB", "5.0V", "8KB", "32"},
        {"512B", "93C66 8 BITS", "3.3V", "512B", "1"},
        {"512B", "93C66 16 BITS", "3.3V", "512B", "2"},
        {"1KB", "大等于512B", "1.8V", "1KB", "32"},
        {"512B", "小于512B", "3.3V", "512B", "16"},
    };
    for (int r = 1; r <= 6; ++r) {
        DoubleClickRow(r);
        EXPECT_EQ(Editor().SelectedRow, r);
        const Shown& s = shown[r - 1];
        EXPECT_EQ(Editor().ComboBox5->currentText(), QString::fromUtf8(s.size)) << r;
        EXPECT_EQ(Editor().ComboBox8->currentText(), QString::fromUtf8(s.algorithm)) << r;
        EXPECT_EQ(Editor().ComboBox7->currentText(), s.voltage) << r;
        EXPECT_EQ(Editor().ComboBox10->currentText(), s.eepromSize) << r;
        EXPECT_EQ(Editor().ComboBox11->currentText(), s.eepromPage) << r;
        EXPECT_EQ(Editor().ComboBox4->currentIndex(), chips[r - 1].Family) << r;
        const EditorRow before = Grid().Cells(r);
        QTest::mouseClick(Editor().BtnEdit, Qt::LeftButton);
        EXPECT_EQ(Grid().Cells(r), before) << "row " << r << " written back";
    }
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(Database(), FileOf(chips)) << "(N + 1) x 68 bytes, every field unchanged";
}

TEST_F(ChipEditorTest, RowIntoTheControlsAndBack) {
    struct Case {
        Chip chip;
        const char *size, *algorithm;
        const char* capacity; // cells 4, 6 and 7 after Edit
        const char* family;
        const char* written;
    } cases[] = {
        {{"K,M,A", Flash25, 0, 100}, "64B", "非SST SPI flash", "64", "0", "0"},
        {{"K,M,B", Eeprom24, 0, 2048}, "2KB", "小于4KB", "2048", "1", "0"},
        {{"K,M,C", Eeprom24, 0, 4096}, "4KB", "大于等于4KB", "4096", "1", "1"},
        {{"K,M,D", Eeprom25, 2, 1024}, "1KB", "大等于512B", "1024", "3", "1"},
        {{"K,M,E", Eeprom25, 1, 512}, "512B", "小于512B", "512", "3", "0"},
        {{"K,M,F", 7, 3, 256}, "256B", "", "256", "-1", "-1"},
    };
    std::vector<Chip> chips;
    for (const Case& c : cases) chips.push_back(c.chip);
    StartWith(chips);
    ShowEditor();
    for (int r = 1; r <= static_cast<int>(std::size(cases)); ++r) {
        const Case& c = cases[r - 1];
        DoubleClickRow(r);
        EXPECT_EQ(Editor().ComboBox5->currentText(), c.size) << c.chip.Name;
        EXPECT_EQ(Editor().ComboBox8->currentText(), QString::fromUtf8(c.algorithm)) << c.chip.Name;
        Editor().BtnEditClick();
        const EditorRow row = Grid().Cells(r);
        EXPECT_EQ(row[4], c.capacity) << c.chip.Name;
        EXPECT_EQ(row[6], c.family) << c.chip.Name;
        EXPECT_EQ(row[7], c.written) << c.chip.Name;
    }
}

TEST_F(ChipEditorTest, TypedTextLeavesAListWithoutASelectedItem) {
    StartWith({{"K,M,A", Flash25, 1, 4096}});
    ShowEditor();
    DoubleClickRow(1);
    ASSERT_EQ(Editor().ComboBox8->currentText(), "SST SPI flash");
    // A family typed that names none empties the algorithm list.
    QTest::keyClicks(Editor().ComboBox4->lineEdit(), "x");
    EXPECT_EQ(Editor().ComboBox4->currentIndex(), -1);
    EXPECT_EQ(Editor().ComboBox8->count(), 0);
    // A size and an EEPROM page typed that match no item.
    for (QComboBox* list : {Editor().ComboBox5, Editor().ComboBox11}) {
        QTest::keyClicks(list->lineEdit(), "7");
        EXPECT_EQ(list->currentIndex(), -1);
    }
    Editor().BtnAddClick();
    const EditorRow row = Grid().Cells(2);
    EXPECT_EQ(row[4], "") << "no shift by a negative count";
    EXPECT_EQ(row[11], "");
    EXPECT_EQ(row[6], "-1");
    EXPECT_EQ(row[7], "-1");
    EXPECT_EQ(row[10], "0") << "the EEPROM size list kept its item";
    // Picking an item again selects it and refills the algorithms.
    Editor().ComboBox4->setCurrentIndex(Eeprom93);
    emit Editor().ComboBox4->activated(Eeprom93);
    EXPECT_EQ(Editor().ComboBox8->count(), 10);
    EXPECT_EQ(Editor().ComboBox8->currentIndex(), 0);
}

TEST_F(ChipEditorTest, NameOfTwoPartsAndBlanks) {
    StartWith({{"A,B"}, {"  K , M ,XY "}});
    ShowEditor();
    const EditorRow one = Grid().Cells(1);
    EXPECT_EQ((std::vector<std::string>{one[0], one[1], one[2]}),
              (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(Editor().ComboBox2->count(), 1) << "an empty manufacturer is not listed";
    EXPECT_EQ(Editor().ComboBox2->itemText(0), " M ");
    EXPECT_EQ(Editor().ComboBox1->currentText(), "A") << "the name lists show their first item";
    Editor().BtnSaveClick();
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[0]), "A,,B");
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[1]), "K,M,XY") << "blanks around parts dropped";
    EXPECT_EQ(Database().substr(0, 5), std::string("A,,B\0", 5));
}

QStringList Items(const QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

TEST_F(ChipEditorTest, NameListsHoldEachPartOnceWithoutRegardToLetterCase) {
    // 0x81 0x41 and 0x81 0x61 are two characters whose trail bytes are 'A' and 'a'.
    StartWith({{"K,M,A"}, {"k,m,B"}, {"\x81\x41,M,C"}, {"\x81\x61,M,D"}, {"A,B"}, {"X"}, {",,"}});
    ShowEditor();
    EXPECT_EQ(Items(Editor().ComboBox1), QStringList({"K", "丄", "乤", "A", ""}))
        << "an empty kind is listed";
    EXPECT_EQ(Items(Editor().ComboBox2), QStringList({"M"})) << "an empty manufacturer is not";
    EXPECT_EQ(Items(Editor().ComboBox3), QStringList({"A", "B", "C", "D", "X", ""}));
    for (const QComboBox* list : {Editor().ComboBox1, Editor().ComboBox2, Editor().ComboBox3})
        EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(ChipEditorTest, AddWithTheDefaultsThenSave) {
    StartWith({{"K,M,A"}});
    ShowEditor();
    EXPECT_EQ(Editor().SelectedRow, 0);
    // Before any cell was selected, double click and Edit do nothing.
    const EditorRow first = Grid().Cells(1);
    Editor().StringGrid1DblClick();
    EXPECT_EQ(Editor().Edit1->text(), "100");
    Editor().BtnEditClick();
    EXPECT_EQ(Grid().Cells(1), first);

    QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
    ASSERT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(Editor().SelectedRow, 2);
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().Cells(2),
              (EditorRow{"K", "M", "A", "0", "64", "1", "-1", "0", "100", "-1", "2", "4", ""}));

    // Lists without a selected item wrote -1, which no family or voltage is, the empty
    // association cell is no number, and the name is the first row's: each stops Save before
    // anything changes.
    const std::string file = Database();
    const struct {
        int column;
        const char* message;
        const char* fix;
    } stops[] = {
        {6, "第 2 行“类型”列：“-1”不在 0 到 255 之间，芯片库无法保存。", "1"},
        {9, "第 2 行“工作电压”列：“-1”不在 0 到 255 之间，芯片库无法保存。", "2"},
        {12, "'' is not a valid integer value.", "0x10"},
        // The copy of the first row's name would list as that row.
        {2,
         "第 2 行“芯片型号”列：芯片列表会把“A”列为之前某行的项目（不区分大小写时相同），无法选"
         "择这个芯片，芯片库无法保存。",
         "B"},
    };
    for (const auto& stop : stops) {
        QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
        EXPECT_EQ(LastBox(), stop.message);
        EXPECT_EQ(Database(), file);
        EXPECT_TRUE(IsEndRecord(Main().State.ChipTable[1])) << "the table is unchanged";
        Grid().SetCell(stop.column, 2, stop.fix);
    }

    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    ASSERT_EQ(Database().size(), 3 * kChipRecordSize);
    const ChipRecord added = Main().State.ChipTable[1];
    EXPECT_EQ(ChipNameText(added), "K,M,B");
    EXPECT_EQ(added.Family, Eeprom24);
    EXPECT_EQ(added.Voltage, 2);
    EXPECT_EQ(added.Capacity, 64u);
    EXPECT_EQ(added.EepromSize, 2);
    EXPECT_EQ(added.EepromPage, 4);
    EXPECT_EQ(added.XmlLink, 16);
    EXPECT_TRUE(IsEndRecord(Main().State.ChipTable[2]));
}

TEST_F(ChipEditorTest, DeletingEveryRowSavesOneEndRecord) {
    StartWith({{"K,M,A"}, {"K,M,B"}, {"K,M,C"}});
    ShowEditor();
    ClickCell(2, 2);
    EXPECT_EQ(Editor().SelectedRow, 2);
    QTest::mouseClick(Editor().BtnDelete, Qt::LeftButton);
    EXPECT_EQ(Grid().RowCount(), 3);
    EXPECT_EQ(Grid().Cell(2, 2), "C") << "the rows below move up";
    EXPECT_EQ(Editor().SelectedRow, 2) << "Delete leaves SelectedRow";
    for (int i = 0; i < 4; ++i) Editor().BtnDeleteClick(); // one more than there are
    EXPECT_EQ(Grid().RowCount(), 1);
    Editor().BtnSaveClick();
    const std::string file = Database();
    ASSERT_EQ(file.size(), kChipRecordSize);
    EXPECT_EQ(file.substr(0, 20), std::string(20, '\0'));
    EXPECT_TRUE(IsEndRecord(Main().State.ChipTable[0]));
    EXPECT_EQ(Main().ComboBox1->count(), 0) << "the main window's lists follow";
    EXPECT_EQ(Main().State.ChipIndex, 0);
    ShowEditor();
    EXPECT_EQ(Grid().RowCount(), 1);
}

TEST_F(ChipEditorTest, ACellThatDoesNotConvertChangesNothing) {
    StartWith({{"K,M,A", Flash25, 0, 4096}, {"K,M,B", Flash25, 0, 8192}});
    ShowEditor();
    const ChipTableArray table = Main().State.ChipTable;
    const std::string file = Database();
    // The first row is changed, the second gets a capacity typed in place.
    Grid().SetCell(2, 1, "RENAMED");
    ClickCell(4, 2);
    QTest::keyClick(&Grid(), Qt::Key_A);
    auto* cellEditor = Grid().findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr) << "typing opens the cell's editor";
    QTest::keyClicks(cellEditor, "bc");
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over in a posted call
    ASSERT_EQ(Grid().Cell(4, 2), "abc");
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "'abc' is not a valid integer value.");
    EXPECT_EQ(Database(), file);
    EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);

    // A name beyond 47 bytes is refused the same way.
    Grid().SetCell(4, 2, "8192");
    Grid().SetCell(2, 2, std::string(44, 'x'));
    Main().State.Language = 2;
    Editor().BtnSave->click();
    EXPECT_EQ(LastBox(),
              "The chip name is longer than 47 bytes: K,M," + std::string(44, 'x') + ".");
    EXPECT_EQ(Database(), file);
}

// A name typed into a cell is saved as the bytes that show it again, or Save refuses it with a
// message naming the cell and changes nothing: code page 936 has no Hangul, for example.
TEST_F(ChipEditorTest, ANameTypedIntoACellIsSavedAsItShowsOrRefused) {
    StartWith({{"K,M,A"}, {"K,M,B"}}, "[DEVICE]\nLANGU=2\n");
    ShowEditor();
    const std::string file = Database();
    const ChipTableArray table = Main().State.ChipTable;
    const std::string lacks = "code page 936 lacks characters of ";
    const struct {
        int column;
        const char* text;
        std::string refused; // the message; empty: saved
    } cases[] = {
        {2, "가",
         "Row 2, column 芯片型号: " + lacks + "\"가\"; the chip database cannot store it."},
        {2, "䶵",
         "Row 2, column 芯片型号: " + lacks + "\"䶵\"; the chip database cannot store it."},
        {1, "W가",
         "Row 2, column 芯片厂家: " + lacks + "\"W가\"; the chip database cannot store it."},
        {2, "华邦 W25Q",
         EditorNamePartMessage(NamePartFault::Separator, 2, 2, Utf8ToCp936("华邦 W25Q"), 2)},
        {2, "华邦W25Q", ""},
        {1, "丄", ""}, // its trail byte is the letter A
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TypeIntoCell(c.column, 2, QString::fromUtf8(c.text));
        ASSERT_EQ(Grid().item(1, c.column)->text(), QString::fromUtf8(c.text));
        boxes_.clear();
        QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
        if (!c.refused.empty()) {
            EXPECT_EQ(LastBox(), c.refused);
            EXPECT_EQ(Database(), file);
            EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);
            Grid().SetCell(c.column, 2, c.column == 1 ? "M" : "B");
        } else {
            EXPECT_TRUE(boxes_.empty()) << LastBox();
            const std::string name = ChipNameText(Main().State.ChipTable[1]);
            EXPECT_EQ(Cp936ToUtf8(SplitEditorName(name).Model) + "|" +
                          Cp936ToUtf8(SplitEditorName(name).Maker),
                      Cp936ToUtf8(Grid().Cell(2, 2)) + "|" + Cp936ToUtf8(Grid().Cell(1, 2)));
            EXPECT_EQ(Database().substr(kChipRecordSize, name.size()), name);
            // Shown again from the file, the cell holds the text typed.
            ShowEditor();
            EXPECT_EQ(Grid().item(1, c.column)->text(), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[1]), Utf8ToCp936("K,丄,华邦W25Q"));
}

// Text typed into the name lists and the delay goes into a row by the same rule: Add and Edit
// refuse what code page 936 cannot hold, naming the control by its label.
TEST_F(ChipEditorTest, TextTypedIntoTheListsIsTakenAsItShowsOrRefused) {
    StartWith({{"K,M,A"}, {"K,M,B"}}, "[DEVICE]\nLANGU=2\n");
    ShowEditor();
    const struct {
        QLineEdit* edit;
        const char* label;
        int column;
    } controls[] = {
        {Editor().ComboBox1->lineEdit(), "Type", 0},
        {Editor().ComboBox2->lineEdit(), "Manufacturer", 1},
        {Editor().ComboBox3->lineEdit(), "Name", 2},
        {Editor().Edit1, "Delay", 8},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.label);
        DoubleClickRow(1);
        const EditorRow row = Grid().Cells(1);
        Retype(c.edit, QString::fromUtf8("가"));
        ASSERT_EQ(c.edit->text(), QString::fromUtf8("가"));
        const std::string message = c.label + std::string(": code page 936 lacks characters of "
                                                          "\"가\"; the chip database cannot "
                                                          "store it.");
        boxes_.clear();
        QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
        EXPECT_EQ(LastBox(), message);
        EXPECT_EQ(Grid().RowCount(), 3) << "no row added";
        boxes_.clear();
        QTest::mouseClick(Editor().BtnEdit, Qt::LeftButton);
        EXPECT_EQ(LastBox(), message);
        EXPECT_EQ(Grid().Cells(1), row) << "the row is unchanged";
    }
    // What code page 936 holds is taken as its bytes.
    DoubleClickRow(1);
    Retype(Editor().ComboBox2->lineEdit(), QString::fromUtf8("华邦"));
    boxes_.clear();
    QTest::mouseClick(Editor().BtnEdit, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(Grid().Cell(1, 1), Utf8ToCp936("华邦"));
    EXPECT_EQ(Grid().item(0, 1)->text(), QString::fromUtf8("华邦"));
}

TEST_F(ChipEditorTest, AFileThatCannotBeReplacedChangesNothing) {
    StartWith({{"K,M,A"}, {"K,M,B"}});
    ShowEditor();
    const ChipTableArray table = Main().State.ChipTable;
    ClickCell(1, 1);
    Editor().BtnDeleteClick();
    // A folder in the file's place cannot be replaced by a file.
    std::filesystem::remove(Path("Pyrolan.Dat"));
    std::filesystem::create_directories(Path("Pyrolan.Dat") + "/keep");
    Editor().BtnSave->click();
    EXPECT_EQ(LastBox(), "Cannot create file " + Path("Pyrolan.Dat") + ".");
    EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);
    EXPECT_EQ(Main().ComboBox3->count(), 2);
    ExpectNoTemporaryFileLeft();
}

// What may not be replaced by the saved file stays as it is and the save says so.
TEST_F(ChipEditorTest, AFileThatMayNotBeReplacedStaysAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* ending; // of the message shown
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0); },
         " (not a plain file)"},
        {"a read-only file",
         [&](const std::string& name) {
             WriteFile("Pyrolan.Dat", FileOf({{"K,M,A"}, {"K,M,B"}}));
             ::chmod(name.c_str(), 0444);
         },
         "."},
        {"a link to a read-only file",
         [&](const std::string& name) {
             WriteFile("real.Dat", FileOf({{"K,M,A"}, {"K,M,B"}}));
             ::chmod(Path("real.Dat").c_str(), 0444);
             std::filesystem::create_symlink(Path("real.Dat"), name);
         },
         "."},
    };
    StartWith({{"K,M,A"}, {"K,M,B"}});
    ShowEditor();
    const ChipTableArray table = Main().State.ChipTable;
    ClickCell(1, 1);
    Editor().BtnDeleteClick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Path("Pyrolan.Dat"));
        c.make(Path("Pyrolan.Dat"));
        struct stat before {};
        ASSERT_EQ(::stat(Path("Pyrolan.Dat").c_str(), &before), 0);
        // A pipe is never read: that would wait for a writer.
        const bool plain = S_ISREG(before.st_mode);
        const std::string file = plain ? Database() : "";
        Editor().BtnSave->click();
        EXPECT_EQ(LastBox(), "Cannot create file " + Path("Pyrolan.Dat") + c.ending);
        EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);
        struct stat after {};
        ASSERT_EQ(::stat(Path("Pyrolan.Dat").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (plain) {
            EXPECT_EQ(Database(), file);
        }
        ExpectNoTemporaryFileLeft();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path("Pyrolan.Dat"))) << "the link stays a link";
}

TEST_F(ChipEditorTest, DamagedFileIsReportedInSimplifiedChinese) {
    StartWith({{"K,M,A"}, {"K,M,B"}}, "[DEVICE]\nLANGU=2\n");
    WriteFile("Pyrolan.Dat", std::string(67, 'x'));
    ShowEditor();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].Text, "配置文件被破坏！");
    EXPECT_EQ(boxes_[0].Icon, BoxIcon::None);
    EXPECT_EQ(boxes_[0].Caption, "Pyrolan");
    EXPECT_EQ(Grid().RowCount(), 3) << "the current table is listed";
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[1]), "K,M,B");
}

TEST_F(ChipEditorTest, EveryShowingReloadsTheFile) {
    StartWith({{"K,M,A", Flash25, 0, 4096}, {"K,M,B", Flash25, 0, 8192}});
    Main().SelectChip(0, 0, 1);
    ASSERT_EQ(Main().State.ChipIndex, 1);
    ShowEditor();
    Grid().SetCell(2, 1, "UNSAVED");
    WriteFile("Pyrolan.Dat", FileOf({{"K,M,A"}, {"K,M,B"}, {"K,N,C"}}));
    ShowEditor();
    EXPECT_EQ(Grid().RowCount(), 4);
    EXPECT_EQ(Grid().Cell(2, 1), "A") << "edits not saved are gone";
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[2]), "K,N,C");
    EXPECT_EQ(Main().ComboBox2->count(), 1) << "the main window's lists wait for a Save";
}

TEST_F(ChipEditorTest, RowsNotSavedSurviveARestoreAndEscape) {
    StartWith({{"K,M,A"}, {"K,M,B"}, {"K,N,C"}});
    ShowEditor();
    // A restore from minimized is no new showing: the edits stay.
    Grid().SetCell(2, 3, "UNSAVED");
    WriteFile("Pyrolan.Dat", FileOf({{"K,M,A"}}));
    Form2->showMinimized();
    QApplication::processEvents();
    Form2->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(Grid().RowCount(), 4);
    EXPECT_EQ(Grid().Cell(2, 3), "UNSAVED");

    // Escape cancels a cell edit and closes nothing.
    ClickCell(2, 1);
    QTest::keyClick(&Grid(), Qt::Key_Z);
    QTest::keyClick(Grid().findChild<QLineEdit*>(), Qt::Key_Escape);
    QTest::keyClick(&Grid(), Qt::Key_Escape);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Grid().Cell(2, 1), "A");
    EXPECT_EQ(Grid().Cell(2, 3), "UNSAVED");
}

TEST_F(ChipEditorTest, SaveRebuildsTheMainWindowsLists) {
    StartWith({{"K,M,A", Flash25, 0, 4096}, {"K,M,B", Flash25, 0, 8192}});
    Main().SelectChip(0, 0, 1);
    ASSERT_EQ(Main().State.ChipIndex, 1);
    ShowEditor();
    ClickCell(1, 1);
    Editor().BtnDeleteClick();
    Editor().BtnSaveClick();
    EXPECT_EQ(Main().State.ChipIndex, 0) << "B moved to slot 0";
    EXPECT_EQ(Main().ComboBox3->currentText(), "B");
    EXPECT_EQ(Main().ComboBox3->count(), 1);
    EXPECT_EQ(Main().Edit1->text(), "8192");
    EXPECT_EQ(Main().State.SelectedChip().Capacity, 8192u);
}

TEST_F(ChipEditorTest, AddBeyondTheTableIsRefused) {
    std::vector<std::string> names;
    for (int i = 0; i < 999; ++i) names.push_back("K,M,A" + std::to_string(i));
    std::vector<Chip> chips;
    for (const std::string& name : names) chips.push_back(Chip{name.c_str()});
    StartWith(chips, "[DEVICE]\nLANGU=2\n");
    ShowEditor();
    ASSERT_EQ(Grid().RowCount(), 1000);
    QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "The chip table holds at most 999 chips.");
    EXPECT_EQ(Grid().RowCount(), 1000);
    boxes_.clear();
    Editor().BtnSaveClick();
    EXPECT_EQ(Database().size(), 1000 * kChipRecordSize);
}

TEST_F(ChipEditorTest, OpenedFromTheDeviceCommandsOnlyWithTheSwitch) {
    StartWith({{"K,M,A"}});
    EXPECT_FALSE(Main().ToolDeviceAction->isVisible());
    EXPECT_FALSE(Main().N3->isVisible());
    DestroyForms();

    StartWith({{"K,M,A"}}, "[DEVICE]\nchip=1\nLANGU=2\n");
    EXPECT_TRUE(Main().ToolDeviceAction->isVisible());
    EXPECT_TRUE(Main().N3->isVisible());
    PlugProgrammer();
    const int lines = Main().LogLines().size();
    CloseNextModal([this](QWidget* modal) {
        EXPECT_EQ(modal, Form2);
        EXPECT_EQ(Grid().RowCount(), 2);
        EXPECT_EQ(Form2->windowTitle(), "Chip Editor");
        EXPECT_EQ(Form2->GroupBox1->title(), "Config");
        EXPECT_EQ(Form2->Label13->text(), "Extend");
        EXPECT_EQ(Form2->BtnExit->text(), "Quit");
        EXPECT_EQ(Grid().horizontalHeaderItem(0)->text(), "芯片类型") << "in every language";
        QTest::mouseClick(Form2->BtnExit, Qt::LeftButton);
    });
    Main().N3->trigger();
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Main().LogLines().size(), lines + 1) << "closing probes the programmer";
    EXPECT_EQ(Main().Label1->text(), "Type") << "the main window keeps its own captions";
}

// A number typed into a cell that its field cannot hold is refused, naming the cell in the
// interface language, and nothing changes; the largest value of each field is stored.
TEST_F(ChipEditorTest, NumbersTheirFieldsCannotHoldAreRefused) {
    StartWith({{"K,M,A"}, {"K,M,B"}});
    ShowEditor();
    const std::string file = Database();
    const ChipTableArray table = Main().State.ChipTable;
    const struct {
        int column;
        const char* text;
        const char* english; // the message; nullptr: stored
        const char* chinese;
    } refused[] = {
        {8, "70000",
         "Row 2, column 延时: \"70000\" is not between 0 and 65535; the chip database "
         "cannot store it.",
         "第 2 行“延时”列：“70000”不在 0 到 65535 之间，芯片库无法保存。"},
        {12, "65536",
         "Row 2, column 关联XML: \"65536\" is not between 0 and 65535; the chip "
         "database cannot store it.",
         "第 2 行“关联XML”列：“65536”不在 0 到 65535 之间，芯片库无法保存。"},
        {4, "-1",
         "Row 2, column FLASH: \"-1\" is not between 0 and 4294967295; the chip "
         "database cannot store it.",
         "第 2 行“FLASH”列：“-1”不在 0 到 4294967295 之间，芯片库无法保存。"},
        {3, "0x100000000",
         "Row 2, column 芯片ID: \"0x100000000\" is not between 0 and "
         "0xFFFFFFFF; the chip database cannot store it.",
         "第 2 行“芯片ID”列：“0x100000000”不在 0 到 0xFFFFFFFF 之间，芯片库无法保存。"},
        {5, "65536",
         "Row 2, column FLASH页: \"65536\" is not between 0 and 65535; the chip "
         "database cannot store it.",
         "第 2 行“FLASH页”列：“65536”不在 0 到 65535 之间，芯片库无法保存。"},
        {11, "256",
         "Row 2, column EEPROM页: \"256\" is not between 0 and 255; the chip database "
         "cannot store it.",
         "第 2 行“EEPROM页”列：“256”不在 0 到 255 之间，芯片库无法保存。"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        const std::string before = Grid().Cell(c.column, 2);
        TypeIntoCell(c.column, 2, c.text);
        for (const int32_t language : {2, 0}) {
            Main().State.Language = language;
            boxes_.clear();
            QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
            EXPECT_EQ(LastBox(), language == 2 ? c.english : c.chinese);
            EXPECT_EQ(Database(), file);
            EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);
        }
        Grid().SetCell(c.column, 2, before);
    }

    // The largest values are stored as typed.
    for (const auto& [column, text] : std::vector<std::pair<int, const char*>>{{3, "0xFFFFFFFF"},
                                                                               {4, "4294967295"},
                                                                               {5, "65535"},
                                                                               {6, "255"},
                                                                               {7, "255"},
                                                                               {8, "65535"},
                                                                               {9, "255"},
                                                                               {10, "65535"},
                                                                               {11, "255"},
                                                                               {12, "65535"}})
        TypeIntoCell(column, 2, text);
    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    // Every bit of the 20 bytes of number fields is set, in the table and in the file.
    uint8_t saved[kChipRecordSize];
    ChipRecordToBytes(Main().State.ChipTable[1], saved);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved) + 48, 20), std::string(20, '\xFF'));
    EXPECT_EQ(Database().substr(kChipRecordSize + 48, 20), std::string(20, '\xFF'));
}

// Records holding the largest value of every field are listed, taken into the edit controls
// and saved without a word: the file comes back byte for byte.
TEST_F(ChipEditorTest, EveryValueARecordHoldsComesBackUnchanged) {
    const std::vector<Chip> chips = {
        {"K,M,A", 255, 255, 0xFFFFFFFF, 65535, 255, 65535, 255, 0xFFFFFFFF, 65535, 65535},
        {"K,M,B", Flash25, 0, 0x80000000, 0, 0, 0, 0, 0x80000000, 0, 0},
        {"K,M,C", Eeprom93, 91, 0x4000000, 2, 2, 0x8000, 128, 0x7FFFFFFF, 32768, 1},
    };
    StartWith(chips, "[DEVICE]\nLANGU=2\n");
    ShowEditor();
    for (int r = 1; r <= 3; ++r) {
        DoubleClickRow(r);
        EXPECT_TRUE(boxes_.empty()) << r << ": " << LastBox();
    }
    // Values no list offers leave the lists without a selected item.
    EXPECT_EQ(Editor().ComboBox9->currentText(), "0x7FFFFFFF");
    DoubleClickRow(1);
    for (const QComboBox* list :
         {Editor().ComboBox4, Editor().ComboBox5, Editor().ComboBox6, Editor().ComboBox7})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    EXPECT_EQ(Editor().ComboBox10->currentText(), "32KB");
    EXPECT_EQ(Editor().Edit1->text(), "65535");
    EXPECT_EQ(Editor().ComboBox12->currentText(), "65535");
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(Database(), FileOf(chips));
}

// The chip database that ships with the program is saved byte for byte: its names read as the
// same three parts in the editor and in the lists, and its numbers fit their fields.
TEST_F(ChipEditorTest, TheShippedDatabaseIsSavedUnchanged) {
    std::ifstream in(PYROLAN_CHIPDB_FILE, std::ios::binary);
    const std::string shipped{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(shipped.size(), 100 * kChipRecordSize);
    WriteFile("Pyrolan.Dat", shipped);
    Start();
    ShowEditor();
    ASSERT_EQ(Grid().RowCount(), static_cast<int>(shipped.size() / kChipRecordSize));
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_TRUE(Database() == shipped) << "the saved file differs from the shipped one";
}

// A name list stores the bytes of what it holds now: the item picked, the text typed, or the
// row a double click gave it, whichever came last, whatever rows were deleted since and
// however often the dialog was shown. "K?" shows two records here: 4B 3F and 4B FF (a byte
// that does not convert shows as "?").
TEST_F(ChipEditorTest, ANameListStoresTheBytesOfWhatItHoldsNow) {
    const std::string question = "K?", invalid = "K\xFF";
    struct Case {
        const char* what;
        std::string listed, clicked; // kinds of rows 1 (the list's item) and 2 (double-clicked)
        std::function<void()> then;
        std::string stored;
    };
    const auto pick = [this] {
        QComboBox* list = Editor().ComboBox1;
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 0)).center());
        ASSERT_FALSE(view->isVisible()) << "the pick closes the list";
    };
    const auto type = [this] {
        QLineEdit* edit = Editor().ComboBox1->lineEdit();
        Retype(edit, "K?");
    };
    const auto deleteAndSave = [this] {
        Editor().BtnDeleteClick();
        Editor().BtnSaveClick();
    };
    const Case cases[] = {
        {"untouched", question, invalid, [] {}, invalid},
        {"untouched", invalid, question, [] {}, question},
        {"item picked", question, invalid, pick, question},
        {"item picked", invalid, question, pick, invalid},
        {"text typed", question, invalid, type, question},
        {"text typed", invalid, question, type, question},
        {"row deleted and saved, item picked", question, invalid,
         [&] {
             deleteAndSave();
             pick();
         },
         question},
        {"row deleted and saved, item picked", invalid, question,
         [&] {
             deleteAndSave();
             pick();
         },
         invalid},
        {"dialog shown again", question, invalid, [this] { ShowEditor(); }, question},
        {"dialog shown again", invalid, question, [this] { ShowEditor(); }, invalid},
    };
    StartWith({{"K,M,A"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", listed " + Cp936ToUtf8(c.listed) + " " +
                     std::to_string(static_cast<unsigned char>(c.listed[1])));
        WriteFile("Pyrolan.Dat",
                  FileOf({{(c.listed + ",M,A").c_str()}, {(c.clicked + ",M,B").c_str()}}));
        ShowEditor();
        ASSERT_EQ(Editor().ComboBox1->count(), 1) << "both kinds show as one item";
        DoubleClickRow(2);
        ASSERT_EQ(Editor().ComboBox1->currentText(), "K?");
        c.then();
        ASSERT_EQ(Editor().ComboBox1->currentText(), "K?");
        boxes_.clear();
        QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
        EXPECT_TRUE(boxes_.empty()) << LastBox();
        EXPECT_EQ(Grid().Cell(0, Grid().RowCount() - 1), c.stored);
    }

    // Shown again over a table without records, the name lists hold nothing at all.
    DoubleClickRow(2);
    ASSERT_EQ(Editor().ComboBox1->currentText(), "K?");
    while (Grid().RowCount() > 1) Editor().BtnDeleteClick();
    Editor().BtnSaveClick();
    ShowEditor();
    for (const QComboBox* list : {Editor().ComboBox1, Editor().ComboBox2, Editor().ComboBox3})
        EXPECT_EQ(list->currentText(), "") << list->objectName().toStdString();
    Editor().BtnAddClick();
    EXPECT_EQ(Grid().Cell(0, 1), "");
}

// A cell edited in place holds the text typed, also when it shows as the bytes it held did.
TEST_F(ChipEditorTest, ACellEditedInPlaceHoldsTheTextTyped) {
    StartWith({{"K,M\xFF,A"}});
    ShowEditor();
    ASSERT_EQ(Grid().item(0, 1)->text(), "M?");
    Editor().BtnSaveClick();
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[0]), "K,M\xFF,A") << "untouched, unchanged";
    TypeIntoCell(1, 1, "M?");
    Editor().BtnSaveClick();
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[0]), "K,M?,A");
}

// A number typed into a cell that no 64-bit integer holds is refused by Save as beyond its
// field's range, naming the cell, in every language; nothing is saved.
TEST_F(ChipEditorTest, ANumberBeyondSixtyFourBitsIsOutOfItsFieldsRange) {
    StartWith({{"K,M,A"}, {"K,M,B"}});
    ShowEditor();
    const std::string file = Database();
    const ChipTableArray table = Main().State.ChipTable;
    for (const char* text :
         {"9223372036854775808", "18446744073709551616", "0x10000000000000000"}) {
        for (const int column : {3, 4, 12}) {
            TypeIntoCell(column, 2, text);
            for (const int32_t language : {0, 1, 2}) {
                Main().State.Language = language;
                boxes_.clear();
                QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
                EXPECT_EQ(LastBox(), EditorOutOfRangeMessage(column, 2, text, language))
                    << text << " in column " << column;
            }
            EXPECT_EQ(Database(), file);
            EXPECT_EQ(std::memcmp(&table, &Main().State.ChipTable, sizeof table), 0);
            TypeIntoCell(column, 2, "0");
        }
    }
}

// A number cell holding text that is no number is reported as the text shows, in every
// language, by Save and by the double click.
TEST_F(ChipEditorTest, ACellThatIsNoNumberIsQuotedAsItShows) {
    StartWith({{"K,M,A"}, {"K,M,B"}});
    ShowEditor();
    const std::string file = Database();
    TypeIntoCell(8, 2, QString::fromUtf8("１００"));
    ASSERT_EQ(Grid().Cell(8, 2), "\xa3\xb1\xa3\xb0\xa3\xb0");
    for (const int32_t language : {0, 1, 2}) {
        Main().State.Language = language;
        boxes_.clear();
        QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
        EXPECT_EQ(LastBox(), "'１００' is not a valid integer value.");
        EXPECT_EQ(Database(), file);
        boxes_.clear();
        DoubleClickRow(2);
        EXPECT_EQ(LastBox(), "'１００' is not a valid integer value.");
    }
    // Typed into the delay box, it reaches the row as typed and Save quotes it the same way.
    Grid().SetCell(8, 2, "100");
    DoubleClickRow(2);
    Editor().Edit1->setText(QString::fromUtf8("延时"));
    QTest::mouseClick(Editor().BtnEdit, Qt::LeftButton);
    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "'延时' is not a valid integer value.");
}

// Kind, manufacturer or model that the lists would read as other parts are refused by Save,
// which names the cell, whichever way they came into the row.
TEST_F(ChipEditorTest, NamePartsTheListsWouldReadOtherwiseAreRefused) {
    StartWith({{"25_FLASH,M,W25Q80"}});
    ShowEditor();
    const std::string file = Database();
    DoubleClickRow(1);
    QLineEdit* kind = Editor().ComboBox1->lineEdit();
    Retype(kind, "25,flash");
    QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
    ASSERT_EQ(Grid().Cell(0, 2), "25,flash");
    Main().State.Language = 1;
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), EditorNamePartMessage(NamePartFault::Separator, 0, 2, "25,flash", 1));
    EXPECT_EQ(Database(), file);

    Grid().SetCell(0, 2, "25_FLASH");
    TypeIntoCell(2, 2, "W25Q80 \"B\"");
    Main().State.Language = 2;
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), EditorNamePartMessage(NamePartFault::Separator, 2, 2, "W25Q80 \"B\"", 2));
    // A quote at the start opens a quoted text; the message says so, in every language.
    for (const int32_t language : {0, 1, 2}) {
        Main().State.Language = language;
        TypeIntoCell(2, 2, " \"W25Q80");
        QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
        EXPECT_EQ(LastBox(),
                  EditorNamePartMessage(NamePartFault::LeadingQuote, 2, 2, "\"W25Q80", language));
    }
    TypeIntoCell(2, 2, " ");
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "Row 2, column 芯片型号: the model is empty, so the chip lists could not "
                         "select the chip; the chip database cannot store it.");
    EXPECT_EQ(Database(), file);
    EXPECT_EQ(Main().ComboBox3->count(), 1);

    TypeIntoCell(2, 2, " W25Q80B ");
    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[1]), "25_FLASH,M,W25Q80B");
    EXPECT_EQ(Main().ComboBox3->count(), 2) << "the main window lists the new chip";

    // A quote further in is a character like any other: saved, and listed as typed.
    TypeIntoCell(2, 2, "W25Q\"80");
    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty()) << LastBox();
    EXPECT_EQ(ChipNameText(Main().State.ChipTable[1]), "25_FLASH,M,W25Q\"80");
    int32_t k = -1, m = -1, n = -1;
    ASSERT_TRUE(Main().ChipPositions(1, k, m, n));
    Main().SelectChip(k, m, n);
    EXPECT_EQ(Main().ComboBox3->currentText(), "W25Q\"80");
    EXPECT_EQ(Main().State.ChipIndex, 1);
}

// A name part that equals an earlier row's but for letter case shows in the main window's
// lists as that row's item, under which the records are found by their bytes, and a model
// equal to an earlier one of its manufacturer is listed once: Save refuses such a row, naming
// the cell, so that every chip saved is one the lists can select.
TEST_F(ChipEditorTest, APartListedAsAnEarlierRowsIsRefused) {
    StartWith({{"K,M,A"}});
    ShowEditor();
    const std::string file = Database();
    DoubleClickRow(1);
    QLineEdit* maker = Editor().ComboBox2->lineEdit();
    Retype(maker, "m");
    QLineEdit* model = Editor().ComboBox3->lineEdit();
    Retype(model, "B");
    QTest::mouseClick(Editor().BtnAdd, Qt::LeftButton);
    ASSERT_EQ(Grid().Cell(1, 2), "m");
    Main().State.Language = 0;
    boxes_.clear();
    QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
    EXPECT_EQ(LastBox(), "第 2 行“芯片厂家”列：芯片列表会把“m”列为之前某行的项目（不区分大小写时相"
                         "同），无法选择这个芯片，芯片库无法保存。");
    EXPECT_EQ(Database(), file);
    EXPECT_TRUE(IsEndRecord(Main().State.ChipTable[1])) << "nothing saved";

    Main().State.Language = 2;
    const struct {
        const char* kind;
        const char* maker;
        const char* model;
        int column; // the cell named, -1 when saved
    } cases[] = {
        {"k", "M", "B", 0}, {"K", "M", "a", 2},  {"K", "M", "A", 2},
        {"K", "m", "A", 1}, {"K", "N", "a", -1}, {"L", "m", "a", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "," + c.maker + "," + c.model);
        Grid().SetCell(0, 2, c.kind);
        Grid().SetCell(1, 2, c.maker);
        Grid().SetCell(2, 2, c.model);
        const std::string before = Database();
        boxes_.clear();
        QTest::mouseClick(Editor().BtnSave, Qt::LeftButton);
        if (c.column < 0) {
            EXPECT_TRUE(boxes_.empty()) << LastBox();
            int32_t kind = -1, makerAt = -1, modelAt = -1;
            EXPECT_TRUE(Main().ChipPositions(1, kind, makerAt, modelAt))
                << "the lists select the chip saved";
            continue;
        }
        const std::string part = c.column == 0 ? c.kind : c.column == 1 ? c.maker : c.model;
        EXPECT_EQ(LastBox(), "Row 2, column " + std::string(EditorColumnCaptions[c.column]) +
                                 ": the chip lists would list \"" + part +
                                 "\" as an earlier row's item, which equals it when letter case "
                                 "is ignored, so they could not select this chip; the chip "
                                 "database cannot store it.");
        EXPECT_EQ(Database(), before);
    }
}

} // namespace
