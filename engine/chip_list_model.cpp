#include "chip_list_model.h"

#include "chip_name.h"
#include "encoding.h"
#include "sysutils.h"

#include <array>

namespace {

const std::string& ItemAt(const std::vector<std::string>& items, int32_t index) {
    static const std::string none;
    return index >= 0 && static_cast<size_t>(index) < items.size()
               ? items[static_cast<size_t>(index)]
               : none;
}

// The name fields of the records up to the end of the list.
std::vector<ChipNameFields> TableNames(const ChipTableArray& table) {
    std::vector<ChipNameFields> names;
    const int32_t count = ListedChipCount(table);
    names.reserve(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j)
        names.push_back(SplitChipName(ChipNameText(table[static_cast<size_t>(j)])));
    return names;
}

ChipListSet Build(const std::vector<ChipNameFields>& names, const ChipListItems& kinds,
                  int32_t kind, int32_t maker) {
    ChipListSet lists;
    lists.Kinds = kinds;
    // The kind and manufacturer lists are complete before any record is compared with their
    // items at the positions given. Built while comparing, a position that the list reaches
    // only later reads as an empty text for the records before, so a record without a kind or
    // manufacturer would be listed, and selected, under another kind's or manufacturer's name.
    for (const ChipNameFields& fields : names) lists.Kinds.AddIfAbsent(fields.Kind);
    // A kind position outside the list names no kind. Read as an empty text it would name the
    // records without a kind, which have an item of their own.
    if (kind < 0 || kind >= lists.Kinds.Count()) return lists;
    const std::string& kindBytes = lists.Kinds.Bytes(kind);
    for (const ChipNameFields& fields : names)
        if (fields.Kind == kindBytes && !fields.Maker.empty())
            lists.Makers.AddIfAbsent(fields.Maker);
    // An empty manufacturer is never listed: the records without one are those of no
    // manufacturer item, at a position outside the list.
    const std::string& makerBytes = lists.Makers.Bytes(maker);
    for (size_t j = 0; j < names.size(); ++j) {
        const ChipNameFields& fields = names[j];
        if (fields.Kind != kindBytes || fields.Maker != makerBytes) continue;
        if (!fields.Model.empty() && lists.Models.AddIfAbsent(fields.Model))
            lists.Records.push_back(static_cast<int32_t>(j));
    }
    return lists;
}

} // namespace

std::string ShownChipText(const std::string& bytes) {
    // Plain ASCII needs no conversion.
    for (const unsigned char c : bytes)
        if (c >= 0x80) return Cp936ToUtf8(bytes);
    return bytes;
}

const std::string& ChipListItems::Shown(int32_t index) const {
    return ItemAt(shown_, index);
}

const std::string& ChipListItems::Bytes(int32_t index) const {
    return ItemAt(bytes_, index);
}

int32_t ChipListItems::IndexOf(const std::string& shown) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (SameText(shown_[i], shown)) return static_cast<int32_t>(i);
    return -1;
}

bool ChipListItems::AddIfAbsent(const std::string& bytes) {
    std::string shown = ShownChipText(bytes);
    if (IndexOf(shown) >= 0) return false;
    Append(std::move(shown), bytes);
    return true;
}

void ChipListItems::Append(std::string shown, std::string bytes) {
    shown_.push_back(std::move(shown));
    bytes_.push_back(std::move(bytes));
}

int32_t ChipListSet::RecordAt(int32_t model) const {
    return model >= 0 && static_cast<size_t>(model) < Records.size()
               ? Records[static_cast<size_t>(model)]
               : -1;
}

ChipListSet BuildChipLists(const ChipTableArray& table, const ChipListItems& kinds, int32_t kind,
                           int32_t maker) {
    return Build(TableNames(table), kinds, kind, maker);
}

bool FindChipPositions(const ChipTableArray& table, const ChipListItems& kinds, int32_t record,
                       int32_t& kind, int32_t& maker, int32_t& model) {
    const std::vector<ChipNameFields> names = TableNames(table);
    if (record < 0 || static_cast<size_t>(record) >= names.size()) return false;
    const ChipNameFields& target = names[static_cast<size_t>(record)];
    kind = Build(names, kinds, -1, -1).Kinds.IndexOf(ShownChipText(target.Kind));
    maker = Build(names, kinds, kind, -1).Makers.IndexOf(ShownChipText(target.Maker));
    const ChipListSet lists = Build(names, kinds, kind, maker);
    model = lists.Models.IndexOf(ShownChipText(target.Model));
    return model >= 0 && lists.RecordAt(model) == record;
}

int32_t FirstUnselectableChip(const std::vector<ChipRecord>& records, int32_t& part) {
    struct Name {
        ChipNameFields bytes;
        std::array<std::string, 3> shown;
    };
    std::vector<Name> names;
    for (const ChipRecord& record : records) {
        if (IsEndRecord(record)) break;
        ChipNameFields fields = SplitChipName(ChipNameText(record));
        std::array<std::string, 3> shown = {ShownChipText(fields.Kind), ShownChipText(fields.Maker),
                                            ShownChipText(fields.Model)};
        names.push_back({std::move(fields), std::move(shown)});
    }
    // The item a part is looked up as is the first one, among the records a list takes, that
    // shows as it does: the part is found only where that item holds its bytes (a model only
    // where the item is its own record's).
    const auto lentBy = [&](size_t r, int p, auto takes) -> size_t {
        for (size_t j = 0; j <= r; ++j)
            if (takes(names[j].bytes) && SameText(names[j].shown[static_cast<size_t>(p)],
                                                  names[r].shown[static_cast<size_t>(p)]))
                return j;
        return r;
    };
    for (size_t r = 0; r < names.size(); ++r) {
        const ChipNameFields& own = names[r].bytes;
        const auto all = [](const ChipNameFields&) { return true; };
        const auto ofKind = [&](const ChipNameFields& f) {
            return f.Kind == own.Kind && !f.Maker.empty();
        };
        const auto ofMaker = [&](const ChipNameFields& f) {
            return f.Kind == own.Kind && f.Maker == own.Maker && !f.Model.empty();
        };
        if (names[lentBy(r, 0, all)].bytes.Kind != own.Kind) {
            part = 0;
        } else if (!own.Maker.empty() && names[lentBy(r, 1, ofKind)].bytes.Maker != own.Maker) {
            part = 1;
        } else if (own.Model.empty() || lentBy(r, 2, ofMaker) != r) {
            part = 2;
        } else {
            continue;
        }
        return static_cast<int32_t>(r);
    }
    part = -1;
    return -1;
}
