#include "chip_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ChipNameTest, DelimitedTextSplit) {
    struct Case {
        const char* name;
        const char* kind;
        const char* maker;
        const char* model;
    } cases[] = {
        {"24_EEPROM,ATMEL,AT24C02", "24_EEPROM", "ATMEL", "AT24C02"},
        {"25 flash,W,X", "25", "flash", "W"}, // blanks separate too
        {"  A , B ,C", "A", "B", "C"},
        {"A,,C", "A", "", "C"},
        {"\"25 flash\",W,X", "25 flash", "W", "X"},
        {"A,B", "A", "B", ""},
        {"A", "A", "", ""},
        {"", "", "", ""},
        {"A,B,C,D", "A", "B", "C"},
    };
    for (const Case& c : cases) {
        const ChipNameFields f = SplitChipName(c.name);
        EXPECT_EQ(f.Kind, c.kind) << c.name;
        EXPECT_EQ(f.Maker, c.maker) << c.name;
        EXPECT_EQ(f.Model, c.model) << c.name;
    }
}

// The chip search's match: bytes as stored, beginning only where a code page 936 character
// begins. 閃 is E9 57 and 華 is C8 41, so their second bytes read as "W" and "A".
TEST(ChipNameTest, ContainsMatchesOnlyAtCharacterStarts) {
    const std::string name = "\xE9\x57\xB4\xE6,\xC8\x41\xB0\xEE,X1"; // 閃存,華邦,X1
    struct Case {
        std::string name, text;
        bool found;
    } cases[] = {
        {name, "W", false},
        {name, "A", false},
        {name, "\xC8\x41", true},  // 華
        {name, "\xE6,", false},    // the second byte of 存 begins nothing
        {name, "\xB4\xE6,", true}, // 存 and the comma
        {name, "\x57\xB4", false}, // "W" and the lead byte of 存
        {name, "X1", true},
        {name, "x1", false}, // letter case counts
        {name, "", false},
        {"", "W", false},
        {"ABW", "W", true},
        {"AB\xE9", "\xE9\x57", false}, // a lead byte at the end, no second byte to read
        {"AB\xE9", "B", true},
        {"\xE9", "\xE9", true}, // a lone lead byte stands for itself
        {"\x80W", "W", true},   // 0x80 and 0xFF are single bytes
        {"\xFFW", "W", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChipNameContains(c.name, c.text), c.found)
            << "'" << c.text << "' in '" << c.name << "'";
}

} // namespace
