#pragma once
// The main window's three cascading chip lists, reduced to what decides which record a
// list position selects, built by the window's own list rule (chip_list_model.h). The lists
// here hold the name fields' bytes. The database tests use it to show that every record can be
// picked and that detection lands on the record it found.
#include "chip_list_model.h"
#include "chip_name.h"
#include "chip_record.h"

#include <cstdint>
#include <string>
#include <vector>

inline ChipNameFields SplitChipName(const ChipRecord& record) {
    return SplitChipName(ChipNameText(record));
}

class ChipLists {
public:
    explicit ChipLists(const ChipTableArray& table) : table_(table) {}

    std::vector<std::string> kinds, makers, models;
    int32_t chipIndex = 0;

    // The window's SelectChip without its display controls.
    void Select(int32_t k, int32_t m, int32_t n) {
        const ChipListSet built = BuildChipLists(table_, kinds_, k, m);
        if (built.RecordAt(n) >= 0) chipIndex = built.RecordAt(n);
        kinds_ = built.Kinds;
        kinds = BytesOf(built.Kinds);
        makers = BytesOf(built.Makers);
        models = BytesOf(built.Models);
    }

    // The position at which the window's lookup finds a name field in a list.
    static int32_t IndexOf(const std::vector<std::string>& list, const std::string& field) {
        ChipListItems items;
        for (const std::string& bytes : list) items.Append(ShownChipText(bytes), bytes);
        return items.IndexOf(ShownChipText(field));
    }

private:
    static std::vector<std::string> BytesOf(const ChipListItems& items) {
        std::vector<std::string> bytes;
        for (int32_t i = 0; i < items.Count(); ++i) bytes.push_back(items.Bytes(i));
        return bytes;
    }

    const ChipTableArray& table_;
    ChipListItems kinds_;
};
