// Detection against the chip database the build ships beside the program, whose EEPROM
// records all hold 0 as their identification: only flash chips are found, by what they
// answer, and an answer of nothing but zeros or ones names no chip.
#include "chipdb/shipped_records.h"
#include "device_test.h"

#include <algorithm>
#include <ostream>

namespace {

struct ShippedCase {
    const char* name;
    uint32_t id;
    std::string model; // empty: no record answers it
    const char* text;  // the box detection shows
};

void PrintTo(const ShippedCase& c, std::ostream* os) {
    *os << c.name;
}

class ShippedDetectionTest : public DeviceTest, public ::testing::WithParamInterface<ShippedCase> {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        const std::vector<ChipRecord> records = ShippedRecords();
        ASSERT_FALSE(records.empty()) << "no chip database at " << PYROLAN_CHIPDB_FILE;
        ASSERT_LT(records.size(), state.ChipTable.size());
        state.ChipTable.fill(ChipRecord{});
        std::copy(records.begin(), records.end(), state.ChipTable.begin());
        ui.SimulateLists = true;
        ui.SelectChip(0, 0, 0);
        ui.Clear();
        link.api.set_query_kind(1);
    }
};

TEST_P(ShippedDetectionTest, FindsOnlyTheFlashChipThatAnswers) {
    const ShippedCase c = GetParam();
    const ChipRecord before = state.SelectedChip();
    link.api.set_chip(Flash25, 0x1000, 256, c.id);
    ops.BitBtn1Click(nullptr);
    const ChipRecord& selected = state.SelectedChip();
    if (c.model.empty()) {
        EXPECT_EQ(ui.Count("SelectChip"), 0u); // the first kind is selected already
        EXPECT_EQ(ChipNameText(selected), ChipNameText(before));
        EXPECT_EQ(ui.Count("ShowInformation"), 0u);
        EXPECT_EQ(ui.Texts("ShowError"), Names{c.text});
        return;
    }
    EXPECT_EQ(ModelOf(selected), c.model);
    EXPECT_EQ(selected.Family, Flash25);
    EXPECT_EQ(selected.ChipId, c.id);
    EXPECT_EQ(ui.Texts("ShowInformation"), Names{c.text});
    EXPECT_EQ(ui.Count("ShowError"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShippedDetectionTest,
    ::testing::Values(
        // 01 00 00 00: a data line stuck low, or an empty socket on some boards.
        ShippedCase{"AllZeros", 0x000000, "",
                    "Unknown chip ID =00 00 00Please choose the compatibility type manually."},
        ShippedCase{"AllOnes", 0xFFFFFF, "",
                    "Unknown chip ID =FF FF FFPlease choose the compatibility type manually."},
        ShippedCase{"NotListed", 0x998877, "",
                    "Unknown chip ID =99 88 77Please choose the compatibility type manually."},
        ShippedCase{"KnownChip", 0xEF4017, "W25Q64JV",
                    "The chip was detected:W25Q64JV\n\n Chip type25_SPI_FLASH"},
        // 32 MiB: read and written with 4-byte addresses.
        ShippedCase{"FourByteAddressChip", 0xEF4019, "W25Q256JV",
                    "The chip was detected:W25Q256JV\n\n Chip type25_SPI_FLASH"}),
    [](const ::testing::TestParamInfo<ShippedCase>& info) { return std::string(info.param.name); });

} // namespace
