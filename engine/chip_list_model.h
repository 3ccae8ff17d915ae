#pragma once
// The rule of the main window's three cascading chip lists (kind, manufacturer, model) without
// their widgets: which items SelectChip lists for a kind and a manufacturer position, and which
// record each model item selects. The window shows what this builds; detection's checks and the
// tests ask the same rule.
//
// An item shows its name field converted from code page 936 and keeps the field's bytes beside
// it. Whether a field is listed already is decided on the shown texts without regard to letter
// case (in UTF-8 every byte of a Chinese character is above 0x7F, so folding ASCII letters
// cannot merge two characters); whether a record lies under the selected item compares bytes.
#include "chip_record.h"

#include <cstdint>
#include <string>
#include <vector>

// What a list shows of a name field (UTF-8).
std::string ShownChipText(const std::string& bytes);

// One list's items in the order they were added.
class ChipListItems {
public:
    int32_t Count() const { return static_cast<int32_t>(shown_.size()); }
    // The item's shown text and bytes; an empty text for a position outside the list.
    const std::string& Shown(int32_t index) const;
    const std::string& Bytes(int32_t index) const;
    // First item whose shown text equals shown without regard to letter case, -1 when absent.
    int32_t IndexOf(const std::string& shown) const;
    // Appends the field unless an item equal to it (letter case ignored) is there; true when
    // it was appended.
    bool AddIfAbsent(const std::string& bytes);
    // Appends an item as a list holds it.
    void Append(std::string shown, std::string bytes);

    bool operator==(const ChipListItems&) const = default;

private:
    std::vector<std::string> shown_;
    std::vector<std::string> bytes_;
};

// The three lists as SelectChip leaves them, and for each model item the ChipTable index of
// the record that selecting it selects.
struct ChipListSet {
    ChipListItems Kinds, Makers, Models;
    std::vector<int32_t> Records;

    // The record at a model position, -1 for a position outside the model list.
    int32_t RecordAt(int32_t model) const;
};

// SelectChip's lists for the kind and manufacturer positions: kinds keeps its items (kinds
// accumulate) and gains the table's kinds it lacks; the manufacturer list holds the non-empty
// manufacturers of kind item kind, the model list the non-empty models of that kind and of
// manufacturer item maker. A kind position outside the kind list names no kind, so both lists
// are empty (a record without a kind has an item of its own); a manufacturer position outside
// the manufacturer list stands for no manufacturer, which the list never holds. Only the first
// record of a model name (letter case ignored) is listed.
ChipListSet BuildChipLists(const ChipTableArray& table, const ChipListItems& kinds, int32_t kind,
                           int32_t maker);

// The list positions at which SelectChip, starting from the kind items kinds, selects
// table[record], each part looked up in its list as the pass before leaves it; false when
// none do (no model, or an earlier record's part or name in other letter case stands in its
// place).
bool FindChipPositions(const ChipTableArray& table, const ChipListItems& kinds, int32_t record,
                       int32_t& kind, int32_t& maker, int32_t& model);

// The first record, up to the end of the list, that no positions of lists built anew from the
// records (as a reload builds them) select, with the name part (0 kind, 1 manufacturer,
// 2 model) where an earlier record's part in other letter case, or the same model, stands in
// its place; -1 when the lists select every record. FindChipPositions's answer for every
// record at once, in one pass over the names.
int32_t FirstUnselectableChip(const std::vector<ChipRecord>& records, int32_t& part);
