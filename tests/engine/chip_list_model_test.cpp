// The chip lists' rule without widgets: the window's lists, detection's checks and the
// recording services all build their lists with it.
#include "chip_list_model.h"
#include "encoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

TEST(ChipListModelTest, ItemsAreFoundByTheirShownTextIgnoringLetterCase) {
    ChipListItems items;
    const std::string maker = Utf8ToCp936("华邦");
    EXPECT_TRUE(items.AddIfAbsent(maker));
    EXPECT_TRUE(items.AddIfAbsent("W25Q80"));
    EXPECT_FALSE(items.AddIfAbsent("w25q80"));
    // A GBK trail byte can be an ASCII letter: C4 61 and C4 41 are two characters.
    EXPECT_TRUE(items.AddIfAbsent("\xC4\x61"));
    EXPECT_TRUE(items.AddIfAbsent("\xC4\x41"));
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items.Shown(0), "华邦");
    EXPECT_EQ(items.Bytes(0), maker);
    EXPECT_EQ(items.IndexOf("华邦"), 0);
    EXPECT_EQ(items.IndexOf(maker), -1) << "shown texts are UTF-8, not the stored bytes";
    EXPECT_EQ(items.IndexOf("w25q80"), 1);
    EXPECT_EQ(items.IndexOf("W25Q"), -1);
    EXPECT_EQ(items.IndexOf(Cp936ToUtf8("\xC4\x41")), 3);
    for (const int32_t outside : {-1, 4})
        EXPECT_EQ(items.Shown(outside) + items.Bytes(outside), "") << outside;
}

ChipTableArray Table(const std::vector<std::string>& names) {
    ChipTableArray table{};
    for (size_t i = 0; i < names.size(); ++i) SetChipName(table[i], names[i]);
    return table;
}

TEST(ChipListModelTest, EveryPositionFoundSelectsItsRecordAndNoOther) {
    const ChipTableArray table = Table({
        "FLASH,W,X", // 0
        "flash,M,Y", // 1: listed under FLASH, never selectable
        "EE,A,Z",    // 2
        "EE,A,z",    // 3: the model Z of record 2
        "EE,,B",     // 4: no manufacturer, selected at manufacturer position -1
        "EE,a,Q",    // 5: the manufacturer A of record 2
        "K,M,",      // 6: no model
        "SPI",       // 7
        "EE,C,Q",    // 8
    });
    ChipListItems earlier; // a kind an earlier table left in the list
    earlier.Append("OLD", "OLD");
    const std::vector<bool> selectable = {true,  false, true,  false, true,
                                          false, false, false, true};
    for (int32_t record = 0; record < 9; ++record) {
        SCOPED_TRACE(record);
        int32_t k = -2, m = -2, n = -2;
        ASSERT_EQ(FindChipPositions(table, earlier, record, k, m, n), selectable[record]);
        if (!selectable[record]) continue;
        const ChipListSet lists = BuildChipLists(table, earlier, k, m);
        EXPECT_EQ(lists.RecordAt(n), record);
        EXPECT_EQ(lists.Kinds.Shown(0), "OLD") << "kinds accumulate";
    }
    const ChipListSet lists = BuildChipLists(table, earlier, 2, 0);
    ASSERT_EQ(lists.Kinds.Count(), 5);  // OLD FLASH EE K SPI
    EXPECT_EQ(lists.Makers.Count(), 2); // A C: an empty manufacturer is never listed
    EXPECT_EQ(lists.Records, (std::vector<int32_t>{2}));
    for (const int32_t outside : {-1, 1}) EXPECT_EQ(lists.RecordAt(outside), -1);
    EXPECT_EQ(BuildChipLists(Table({}), {}, 0, 0).RecordAt(0), -1) << "an empty table";
    int32_t k = 0, m = 0, n = 0;
    EXPECT_FALSE(FindChipPositions(table, {}, 9, k, m, n)) << "the end of the list";
    EXPECT_FALSE(FindChipPositions(table, {}, -1, k, m, n));
}

// A position outside its list selects no record, whichever side of the list it lies on: the
// record without a kind is selected through its own (empty) kind item only, and a
// manufacturer position outside the list stands for no manufacturer.
TEST(ChipListModelTest, APositionOutsideItsListSelectsNoRecord) {
    const ChipTableArray table = Table({"SPI_FLASH,Winbond,W25X40", ",Atmel,AT24C02"});
    const struct {
        int32_t kind, maker, model;
        int32_t record; // -1: none
        int32_t makers; // manufacturer items
    } cases[] = {
        {0, 0, 0, 0, 1},  {1, 0, 0, 1, 1},   // each through its own items
        {2, 0, 0, -1, 0}, {-1, 0, 0, -1, 0}, // kind: size, -1
        {3, 0, 0, -1, 0}, {-1, -1, -1, -1, 0},
        {0, 1, 0, -1, 1}, {0, -1, 0, -1, 1}, // manufacturer: size, -1
        {1, 1, 0, -1, 1}, {1, -1, 0, -1, 1},
        {0, 0, 1, -1, 1}, {0, 0, -1, -1, 1}, // model: size, -1
        {1, 0, 1, -1, 1}, {1, 0, -1, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << "," << c.maker << "," << c.model);
        const ChipListSet lists = BuildChipLists(table, {}, c.kind, c.maker);
        ASSERT_EQ(lists.Kinds.Count(), 2); // SPI_FLASH and the empty kind
        EXPECT_EQ(lists.RecordAt(c.model), c.record);
        EXPECT_EQ(lists.Makers.Count(), c.makers);
        if (c.record < 0 && (c.kind < 0 || c.kind >= 2)) {
            EXPECT_EQ(lists.Models.Count(), 0);
        }
    }
    // The positions found for each record are its own items.
    for (int32_t record = 0; record < 2; ++record) {
        int32_t k = -2, m = -2, n = -2;
        ASSERT_TRUE(FindChipPositions(table, {}, record, k, m, n)) << record;
        EXPECT_EQ(std::tuple(k, m, n), std::tuple(record, 0, 0));
    }
    // A record without a manufacturer is selected at a manufacturer position outside the
    // list, on both sides, and its kind's other records at their items.
    const ChipTableArray noMaker = Table({"K,A,X", "K,,Y"});
    for (const int32_t maker : {-1, 1})
        EXPECT_EQ(BuildChipLists(noMaker, {}, 0, maker).RecordAt(0), 1) << maker;
    EXPECT_EQ(BuildChipLists(noMaker, {}, 0, 0).RecordAt(0), 0);
    EXPECT_EQ(BuildChipLists(noMaker, {}, 1, -1).RecordAt(0), -1) << "no kind";
}

// The one-pass check that a table's every record can be selected answers as FindChipPositions
// does for each record, on every prefix of a table of names that meet in all the ways the
// lists merge them, and names the part that an earlier record's stands in for.
TEST(ChipListModelTest, TheFirstUnselectableChipIsTheFirstNoPositionSelects) {
    const std::string hua = Utf8ToCp936("华"); // its trail byte is no letter
    const struct {
        std::string name;
        int32_t part; // of the first unselectable record when the table ends after this one
    } rows[] = {
        {"FLASH,W,X", -1},    {"EE,A,Z", -1},
        {"EE,,B", -1},        // no manufacturer: selected at manufacturer position -1
        {"\xC4\x61,W,X", -1}, // C4 61 and C4 41 are two characters, no letters in other case
        {"\xC4\x41,W,X", -1}, {hua + ",W,X", -1},
        {",,M", -1},       // no kind either
        {"FLASH,V,x", -1}, // another manufacturer's model
        {"EE,,b", 2},      // the model B of an earlier record: the first that cannot be selected
        {"flash,M,Y", 2},  // the kind FLASH
        {"EE,a,Q", 2},     // the manufacturer A
        {"FLASH,W,X", 2},  // the very same name
    };
    std::vector<ChipRecord> records;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChipRecord record{};
        SetChipName(record, row.name);
        records.push_back(record);
        ChipTableArray table{};
        std::copy(records.begin(), records.end(), table.begin());
        int32_t first = -1;
        for (int32_t r = 0; r < static_cast<int32_t>(records.size()) && first < 0; ++r) {
            int32_t k = 0, m = 0, n = 0;
            if (!FindChipPositions(table, {}, r, k, m, n)) first = r;
        }
        int32_t part = -2;
        EXPECT_EQ(FirstUnselectableChip(records, part), first);
        EXPECT_EQ(part, row.part);
    }
    // Each fault on its own, behind a record the lists select.
    const struct {
        std::string second;
        int32_t part;
    } alone[] = {{"flash,W,Y", 0}, {"FLASH,w,Y", 1},  {"FLASH,W,x", 2}, {"FLASH,W,X", 2},
                 {"FLASH,W,", 2},  {"FLASH,V,x", -1}, {"FLASH", 2}};
    for (const auto& c : alone) {
        SCOPED_TRACE(c.second);
        std::vector<ChipRecord> table(3);
        SetChipName(table[0], "FLASH,W,X");
        SetChipName(table[1], c.second);
        // The end record, and a name behind it that the lists never see.
        SetChipName(table[2], "flash,W,X");
        std::memset(table[2].Name, 0, 20);
        int32_t part = -2;
        EXPECT_EQ(FirstUnselectableChip(table, part), c.part < 0 ? -1 : 1);
        EXPECT_EQ(part, c.part);
    }
}

} // namespace
