#include "chip_editor_rows.h"
#include "chip_name.h"

#include "exceptions.h"
#include "sysutils.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(ChipEditorRowsTest, NameSplitsAtTheFirstTwoCommasOnly) {
    struct Case {
        const char* name;
        const char* kind;
        const char* maker;
        const char* model;
    } cases[] = {
        {"SPI_FLASH,WINBOND,W25Q64", "SPI_FLASH", "WINBOND", "W25Q64"},
        {"A,B", "A", "", "B"},
        {"A", "", "", "A"},
        {"A,B,C,D", "A", "B", "C,D"},
        {" A , B ,C D", " A ", " B ", "C D"}, // nothing trimmed, blanks do not split
        {"A,,C", "A", "", "C"},
        {",,", "", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const EditorNameParts parts = SplitEditorName(c.name);
        EXPECT_EQ(parts.Kind, c.kind) << c.name;
        EXPECT_EQ(parts.Maker, c.maker) << c.name;
        EXPECT_EQ(parts.Model, c.model) << c.name;
    }
}

TEST(ChipEditorRowsTest, HalvingCountIsTheListItemOfAPowerOfTwo) {
    const std::pair<int64_t, int32_t> cases[] = {
        {-5, 0},  {0, 0},     {1, 0},      {2, 1},          {3, 1},          {64, 6},
        {100, 6}, {4096, 12}, {65535, 15}, {0x4000000, 26}, {INT32_MAX, 30}, {0xFFFFFFFF, 31}};
    for (auto [v, n] : cases) EXPECT_EQ(HalvingCount(v), n) << v;
}

TEST(ChipEditorRowsTest, RowOfARecord) {
    ChipRecord r{};
    SetChipName(r, "SPI_FLASH,WINBOND,W25Q64");
    r.ChipId = 0xEF4017;
    r.Capacity = 8 * 1024 * 1024;
    r.PageSize = 256;
    r.Family = Flash25;
    r.Algorithm = 1;
    r.Delay = 65535;
    r.XmlLink = 7;
    r.EepromSize = 4096;
    r.EepromPage = 32;
    r.Voltage = 2;
    EXPECT_EQ(RowFromRecord(r), (EditorRow{"SPI_FLASH", "WINBOND", "W25Q64", "0xEF4017", "8388608",
                                           "256", "0", "1", "65535", "2", "4096", "32", "7"}));
    // A name that fills all 48 bytes without its NUL is read no further.
    std::memset(r.Name, 'N', sizeof r.Name);
    EXPECT_EQ(RowFromRecord(r)[2], std::string(48, 'N'));
}

TEST(ChipEditorRowsTest, RowOfTheControls) {
    EditorControls c;
    c.Kind = "K";
    c.Maker = "M";
    c.Model = "X";
    c.ChipId = "0x1F";
    c.Delay = "100";
    c.XmlLink = "3";
    c.Size = 20;
    c.Page = 8;
    c.Family = Eeprom93;
    c.Algorithm = 2;
    c.Voltage = 1;
    c.EepromSize = 12;
    c.EepromPage = 0;
    EXPECT_EQ(RowFromControls(c), (EditorRow{"K", "M", "X", "0x1F", "67108864", "256", "2", "9",
                                             "100", "1", "4096", "1", "3"}));
    c.Algorithm = 7;
    EXPECT_EQ(RowFromControls(c)[7], "89") << "16-bit organisations of the 93 series";
    c.EepromSize = 0;
    EXPECT_EQ(RowFromControls(c)[10], "0");

    // Lists without a selected item: no shift by a negative count, the cell stays empty.
    EditorControls none;
    const EditorRow row = RowFromControls(none);
    for (int column : {4, 5, 10, 11}) EXPECT_EQ(row[column], "") << column;
    for (int column : {6, 7, 9}) EXPECT_EQ(row[column], "-1") << column;
}

TEST(ChipEditorRowsTest, AlgorithmItemsAndTheValuesTheyStore) {
    // Families 0 and 2 store their item's value and show it again from it.
    struct Stored {
        int32_t family, item;
        const char* value;
    } stored[] = {
        {Flash25, 0, "0"},   {Flash25, 1, "1"},   {Eeprom93, 0, "7"},  {Eeprom93, 1, "8"},
        {Eeprom93, 2, "9"},  {Eeprom93, 3, "10"}, {Eeprom93, 4, "11"}, {Eeprom93, 5, "87"},
        {Eeprom93, 6, "88"}, {Eeprom93, 7, "89"}, {Eeprom93, 8, "90"}, {Eeprom93, 9, "91"},
        {Eeprom24, 1, "1"},  {Eeprom25, 2, "2"},  {Eeprom95, 1, "1"},
    };
    for (const Stored& s : stored) {
        EditorControls c;
        c.Family = s.family;
        c.Algorithm = s.item;
        EXPECT_EQ(RowFromControls(c)[7], s.value) << s.family << "/" << s.item;
        if (s.family == Flash25 || s.family == Eeprom93) {
            EXPECT_EQ(AlgorithmItemFor(s.family, 0, std::stoi(s.value), -1), s.item) << s.value;
        }
    }
    // Families 1, 3 and 4 choose by the size list's item alone; no family keeps the item.
    struct Chosen {
        int32_t family, sizeItem, algorithm, item;
    } chosen[] = {
        {Eeprom24, 5, 1, 0}, {Eeprom24, 6, 0, 1},  {Eeprom25, 3, 1, 0}, {Eeprom25, 4, 2, 1},
        {Eeprom95, 3, 2, 0}, {Eeprom95, 20, 0, 1}, {-1, 4, 1, 5},       {7, 4, 1, 5},
    };
    for (const Chosen& c : chosen)
        EXPECT_EQ(AlgorithmItemFor(c.family, c.sizeItem, c.algorithm, 5), c.item)
            << c.family << "/" << c.sizeItem;
}

EditorRow GoodRow(const std::string& kind, const std::string& maker, const std::string& model) {
    return {kind, maker, model, "0xEF4017", "4096", "256", "2", "89", "100", "1", "0", "4", "0"};
}

// The message Save shows for a row, or "" when the row is saved.
std::string Refusal(const EditorRow& row, int32_t language = 2) {
    try {
        RecordsFromRows({GoodRow("K", "M", "A"), row}, ChipTableArray{}, language);
        return "";
    } catch (const Exception& e) {
        return e.what();
    }
}

TEST(ChipEditorRowsTest, RecordsOfTheRows) {
    ChipTableArray table{};
    std::memset(&table[2], 0xAB, sizeof(ChipRecord));
    const std::vector<ChipRecord> records =
        RecordsFromRows({GoodRow(" K ", "", "\tAB "), GoodRow("K", "M", "X")}, table, 2);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(ChipNameText(records[0]), "K,,AB") << "trimmed parts";
    EXPECT_EQ(ChipNameText(records[1]), "K,M,X");
    EXPECT_EQ(records[0].ChipId, 0xEF4017u);
    EXPECT_EQ(records[0].Capacity, 4096u);
    EXPECT_EQ(records[0].Family, Eeprom93);
    EXPECT_EQ(records[0].Voltage, 1);
    EXPECT_EQ(records[0].Algorithm, 89);
    EXPECT_EQ(records[0].EepromPage, 4);
    // The end record clears the first 20 bytes of its slot and keeps the rest.
    uint8_t end[kChipRecordSize], expected[kChipRecordSize];
    ChipRecordToBytes(records[2], end);
    std::memset(expected, 0xAB, sizeof expected);
    std::memset(expected, 0, 20);
    EXPECT_EQ(std::memcmp(end, expected, kChipRecordSize), 0);
}

// Every value a record holds comes back from the text the grid shows for it.
TEST(ChipEditorRowsTest, EveryValueOfAFieldSurvivesTheGrid) {
    ChipRecord r{};
    SetChipName(r, "K,M,X");
    for (const uint8_t fill : {0x00, 0xFF, 0x80, 0x7F}) {
        SCOPED_TRACE(static_cast<int>(fill));
        // Every number field at once: 0, the largest value, the sign bit alone, the rest.
        uint8_t bytes[kChipRecordSize];
        ChipRecordToBytes(r, bytes);
        std::memset(bytes + 48, fill, kChipRecordSize - 48);
        const ChipRecord record = ChipRecordFromBytes(bytes);
        const EditorRow row = RowFromRecord(record);
        const ChipRecord back = RecordsFromRows({row}, ChipTableArray{}, 2)[0];
        uint8_t saved[kChipRecordSize];
        ChipRecordToBytes(back, saved);
        EXPECT_EQ(std::memcmp(saved, bytes, kChipRecordSize), 0) << row[3] << " " << row[4];
    }
}

// A number its field cannot hold is refused, naming the cell, never stored as another value;
// the largest value each field holds is taken, in every form the class library reads.
TEST(ChipEditorRowsTest, NumbersBeyondTheirFieldsAreRefused) {
    const struct {
        int column;
        const char* text;
        uint32_t stored;   // when taken
        const char* limit; // in the message; nullptr: taken
    } cases[] = {
        {3, "0xFFFFFFFF", 0xFFFFFFFF, nullptr},
        {3, "4294967295", 0xFFFFFFFF, nullptr},
        {3, "$ffffffff", 0xFFFFFFFF, nullptr},
        {3, "0x100000000", 0, "0xFFFFFFFF"},
        {3, "-1", 0, "0xFFFFFFFF"},
        {3, "-0x1", 0, "0xFFFFFFFF"},
        {3, "0xFFFFFFFFFFFFFFFF", 0, "0xFFFFFFFF"}, // -1 in 64 bits
        {4, "4294967295", 0xFFFFFFFF, nullptr},
        {4, "2147483648", 0x80000000, nullptr},
        {4, "4294967296", 0, "4294967295"},
        {4, "-1", 0, "4294967295"},
        {4, "-2147483648", 0, "4294967295"},
        {4, "0", 0, nullptr},
        {4, "-0", 0, nullptr},
        // A minus sign before more than 63 bits of hexadecimal digits, which wrap in 64 bits.
        {4, "-0xFFFFFFFFFFFFFFFF", 0, "4294967295"},
        {4, " -$FFFFFFFFFFFFFFFF", 0, "4294967295"},
        {8, "-0xFFFFFFFFFFFFFF00", 0, "65535"},
        {5, "65535", 65535, nullptr},
        {5, "65536", 0, "65535"},
        {5, "0x10000", 0, "65535"},
        {6, "255", 255, nullptr},
        {6, "256", 0, "255"},
        {6, "-1", 0, "255"},
        {7, "0xFF", 255, nullptr},
        {7, "256", 0, "255"},
        {8, "65535", 65535, nullptr},
        {8, "70000", 0, "65535"},
        {8, "-1", 0, "65535"},
        {9, "255", 255, nullptr},
        {9, "256", 0, "255"},
        {10, "65535", 65535, nullptr},
        {10, "65536", 0, "65535"},
        {11, "255", 255, nullptr},
        {11, "256", 0, "255"},
        {12, "65535", 65535, nullptr},
        {12, "70000", 0, "65535"},
        {12, "-1", 0, "65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + c.text);
        EditorRow row = GoodRow("K", "M", "X");
        row[static_cast<size_t>(c.column)] = c.text;
        if (c.limit != nullptr) {
            EXPECT_EQ(Refusal(row), "Row 2, column " + std::string(EditorColumnCaptions[c.column]) +
                                        ": \"" + c.text + "\" is not between 0 and " + c.limit +
                                        "; the chip database cannot store it.");
            continue;
        }
        const ChipRecord r = RecordsFromRows({row}, ChipTableArray{}, 2)[0];
        const uint32_t fields[] = {r.ChipId, r.Capacity, r.PageSize,   r.Family,     r.Algorithm,
                                   r.Delay,  r.Voltage,  r.EepromSize, r.EepromPage, r.XmlLink};
        EXPECT_EQ(fields[c.column - 3], c.stored);
    }
    EditorRow delay = GoodRow("K", "M", "X");
    delay[8] = "70000";
    EXPECT_EQ(Refusal(delay, 0), "第 2 行“延时”列：“70000”不在 0 到 65535 之间，芯片库无法保存。");
    EXPECT_EQ(Refusal(delay, 1),
              "第 2 行「延时」列：「70000」不在 0 到 65535 之間，芯片庫無法保存。");
}

// A number too large for any 64-bit integer is out of every field's range, and is refused as
// such, naming the cell and the range; a text in no number form is still no number.
TEST(ChipEditorRowsTest, NumbersBeyondSixtyFourBitsAreOutOfRange) {
    const char* const beyond[] = {"9223372036854775808",        "18446744073709551616",
                                  "0x10000000000000000",        "-9223372036854775809",
                                  " $FFFFFFFFFFFFFFFFF",        "x1FFFFFFFFFFFFFFFF",
                                  "+99999999999999999999999999"};
    for (int column = 3; column < kEditorColumns; ++column) {
        for (const char* text : beyond) {
            EditorRow row = GoodRow("K", "M", "X");
            row[static_cast<size_t>(column)] = text;
            for (const int32_t language : {0, 1, 2})
                EXPECT_EQ(Refusal(row, language),
                          EditorOutOfRangeMessage(column, 2, text, language))
                    << column << " " << text << " " << language;
        }
    }
    EditorRow capacity = GoodRow("K", "M", "X");
    capacity[4] = "4294967296";
    EXPECT_EQ(Refusal(capacity), EditorOutOfRangeMessage(4, 2, "4294967296", 2))
        << "the same message as for a number within 64 bits";
    const char* const noNumber[] = {"1e20",
                                    "12a",
                                    "abc",
                                    "0x",
                                    "-",
                                    "0x1G0000000000000000",
                                    "18446744073709551616 ",
                                    "99999999999999999999x"};
    for (const char* text : noNumber) {
        EditorRow row = GoodRow("K", "M", "X");
        row[4] = text;
        EXPECT_THROW(RecordsFromRows({row}, ChipTableArray{}, 2), EConvertError) << text;
    }
}

// A text that is no number is reported as it shows, not as the bytes code page 936 keeps.
TEST(ChipEditorRowsTest, ACellThatIsNoNumberIsQuotedAsItShows) {
    const struct {
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"\xa3\xb1\xa3\xb0\xa3\xb0", "１００"}, // full-width digits
        {"\xd1\xd3\xca\xb1", "延时"},
        {"", ""},
        {"100 ", "100 "},
    };
    for (const auto& c : cases) {
        EditorRow row = GoodRow("K", "M", "X");
        row[8] = c.bytes;
        for (int32_t language : {0, 2})
            EXPECT_EQ(Refusal(row, language),
                      "'" + std::string(c.shown) + "' is not a valid integer value")
                << c.shown;
        EXPECT_THROW(RecordsFromRows({row}, ChipTableArray{}, 2), EConvertError);
    }
}

// A name part is stored only when the editor and the chip lists both read it back as that
// part; the message names the cell and what the lists would do with the part: split it at a
// comma, blank or control character, or read a double quote at its start as a quoted text.
// A quote further in is a character like any other. Blanks around a part are dropped.
TEST(ChipEditorRowsTest, NamePartsThatWouldReadAsOtherPartsAreRefused) {
    using enum NamePartFault;
    const struct {
        const char *kind, *maker, *model;
        int column; // refused in this cell; -1: saved
        NamePartFault fault = Separator;
    } cases[] = {
        {"25,flash", "M", "W25Q80", 0},
        {"K", "A,B", "X", 1},
        {"K", "M", "X,Y", 2},
        {"25 flash", "M", "X", 0},
        {"K", "Win bond", "X", 1},
        {"K", "M", "X Y", 2},
        {"K", "M", "X\tY", 2},
        {"K", "M", "X\x01Y", 2},
        {"\"K\"", "M", "X", 0, LeadingQuote},
        {"K", "M", "\"X\"", 2, LeadingQuote},
        {"K", "\"M", "X", 1, LeadingQuote},
        {"K", "M", " \"W25Q80", 2, LeadingQuote},
        {"K", "M", "\"W25 Q80", 2, LeadingQuote},
        {"", "M", "X", -1},
        {"K", "", "X", -1},
        {"K\"", "M", "X\"Y", -1},
        {"K", "M", "W25Q\"80", -1},
        {"K", "M\"\"", "W25Q80\"", -1},
        {" K ", "\tM", "X\r\n", -1},
        {"\xbb\xaa\xb0\xee", "\x81\x41", "X", -1}, // trail bytes never separate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "|" + c.maker + "|" + c.model);
        const EditorRow row = GoodRow(c.kind, c.maker, c.model);
        if (c.column < 0) {
            EXPECT_EQ(Refusal(row), "");
            // Read back, by the editor and by the lists, as the parts saved.
            const std::string name =
                ChipNameText(RecordsFromRows({row}, ChipTableArray{}, 2).front());
            const EditorNameParts editor = SplitEditorName(name);
            const ChipNameFields lists = SplitChipName(name);
            const std::vector<std::string> parts = {Trim(c.kind), Trim(c.maker), Trim(c.model)};
            EXPECT_EQ((std::vector<std::string>{editor.Kind, editor.Maker, editor.Model}), parts);
            EXPECT_EQ((std::vector<std::string>{lists.Kind, lists.Maker, lists.Model}), parts);
            continue;
        }
        for (const int32_t language : {0, 1, 2})
            EXPECT_EQ(Refusal(row, language),
                      EditorNamePartMessage(c.fault, c.column, 2,
                                            Trim(row[static_cast<size_t>(c.column)]), language));
    }
    // The two faults are told apart in every language.
    for (const int32_t language : {0, 1, 2})
        EXPECT_NE(EditorNamePartMessage(LeadingQuote, 2, 2, "X", language),
                  EditorNamePartMessage(Separator, 2, 2, "X", language));
    // An empty model is never listed.
    for (const char* model : {"", "  "}) {
        const std::string place = EditorCellPlace(2, 2, 2);
        EXPECT_EQ(Refusal(GoodRow("K", "M", model)),
                  place + ": the model is empty, so the chip lists could not select the chip; "
                          "the chip database cannot store it.");
    }
    EXPECT_EQ(Refusal(GoodRow("K", "M", ""), 1),
              "第 2 行「芯片型号」列：芯片型號為空，芯片列表無法選擇這個芯片，芯片庫無法保存。");
}

TEST(ChipEditorRowsTest, RowsThatCannotBeSavedAreRefused) {
    const ChipTableArray table{};
    EditorRow bad = GoodRow("K", "M", "X");
    bad[12] = "";
    try {
        RecordsFromRows({GoodRow("K", "M", "A"), bad}, table, 2);
        ADD_FAILURE() << "an empty cell converted";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }

    // 47 bytes and the NUL fill the name; one more is refused.
    const std::string model47(43, 'm');
    EXPECT_EQ(ChipNameText(RecordsFromRows({GoodRow("K", "M", model47)}, table, 2)[0]).size(), 47u);
    try {
        RecordsFromRows({GoodRow("K", "M", model47 + "m")}, table, 2);
        ADD_FAILURE() << "a 48-byte name was taken";
    } catch (const EConvertError&) {
        ADD_FAILURE() << "wrong error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The chip name is longer than 47 bytes: K,M," + model47 + "m");
    }

    // 999 records and the end record fill the table.
    std::vector<EditorRow> rows;
    for (int i = 0; i < 999; ++i) rows.push_back(GoodRow("K", "M", "X" + std::to_string(i)));
    EXPECT_EQ(RecordsFromRows(rows, table, 2).size(), 1000u);
    rows.push_back(GoodRow("K", "M", "Y"));
    EXPECT_THROW(RecordsFromRows(rows, table, 2), Exception);
    EXPECT_EQ(EditorTableFullMessage(2), "The chip table holds at most 999 chips.");
}

// Typed text is stored as the code page 936 bytes that show it again, or refused with a
// message that names where it was typed: never as bytes that show another text.
TEST(ChipEditorRowsTest, TypedTextIsStoredOnlyAsBytesThatShowIt) {
    const struct {
        const char* text;
        const char* bytes; // nullptr: refused
    } cases[] = {
        {"", ""},
        {"W25Q64 ?", "W25Q64 ?"},
        {"华邦", "\xbb\xaa\xb0\xee"},
        {"丄", "\x81\x41"}, // a trail byte that is an ASCII letter
        {"€", "\x80"},
        {"가", nullptr},            // Hangul
        {"䶵", nullptr},            // beyond the characters of code page 936
        {"W25\U0001F600", nullptr}, // beyond the basic plane
        {"A가B", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const std::string bytes = EditorTypedBytes(c.text, "Name", 2);
            if (c.bytes == nullptr)
                ADD_FAILURE() << "stored as " << bytes;
            else
                EXPECT_EQ(bytes, c.bytes);
        } catch (const Exception& e) {
            if (c.bytes != nullptr)
                ADD_FAILURE() << e.what();
            else
                EXPECT_EQ(std::string(e.what()),
                          std::string("Name: code page 936 lacks characters of \"") + c.text +
                              "\"; the chip database cannot store it.");
        }
    }
    EXPECT_EQ(EditorCellPlace(2, 3, 2), "Row 3, column 芯片型号");
    EXPECT_EQ(EditorCellPlace(1, 12, 0), "第 12 行“芯片厂家”列");
    try {
        EditorTypedBytes("가", EditorCellPlace(2, 1, 1), 1);
        ADD_FAILURE() << "taken";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "第 1 行「芯片型号」列：代碼頁 936 中沒有「가」中的字符，芯片庫無法保存。");
    }
}

TEST(ChipEditorRowsTest, ListTextsAsGiven) {
    EXPECT_EQ(EditorFamilyTexts().size(), 5u);
    EXPECT_STREQ(EditorFamilyTexts()[4], "95 eeprom 系列");
    EXPECT_EQ(EditorPageTexts().size(), 9u);
    EXPECT_STREQ(EditorPageTexts()[8], "256");
    EXPECT_EQ(EditorVoltageTexts().size(), 3u);
    EXPECT_STREQ(EditorVoltageTexts()[2], "5.0V");
    ASSERT_EQ(EditorEepromSizeTexts().size(), 27u);
    EXPECT_STREQ(EditorEepromSizeTexts()[1], "2B");
    EXPECT_STREQ(EditorEepromSizeTexts()[10], "1KB");
    EXPECT_STREQ(EditorEepromSizeTexts()[26], "64MB");
    const size_t algorithms[] = {2, 2, 10, 3, 3, 0, 0};
    for (int family = 0; family < 7; ++family)
        EXPECT_EQ(EditorAlgorithmTexts(family).size(), algorithms[family]) << family;
    EXPECT_STREQ(EditorAlgorithmTexts(Flash25)[0], "非SST SPI flash");
    EXPECT_STREQ(EditorAlgorithmTexts(Eeprom24)[1], "大于等于4KB");
    EXPECT_STREQ(EditorAlgorithmTexts(Eeprom93)[7], "93C66 16 BITS");
    EXPECT_STREQ(EditorAlgorithmTexts(Eeprom95)[2], "大于64KB");
    EXPECT_EQ(EditorAlgorithmTexts(-1).size(), 0u);
    EXPECT_STREQ(EditorColumnCaptions[12], "关联XML");
}

} // namespace
