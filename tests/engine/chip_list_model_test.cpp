// The chip lists' rule without widgets: the window's lists, detection's checks and the
// recording services all build their lists with it.
#include "chip_list_model.h"
#include "encoding.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace
