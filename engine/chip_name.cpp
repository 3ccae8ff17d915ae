/*
 * Reads a chip name as its three list fields, and finds text in a name without starting a match
 * inside a two-byte character.
 */
#include "chip_name.h"

#include "string_list.h"
#include "sysutils.h"

ChipNameFields SplitChipName(const std::string& name) {
    const std::vector<std::string> fields = SplitDelimitedText(name, ',', '"');
    ChipNameFields result;
    if (fields.size() > 0) result.Kind = Trim(fields[0]);
    if (fields.size() > 1) result.Maker = Trim(fields[1]);
    if (fields.size() > 2) result.Model = Trim(fields[2]);
    return result;
}

bool ChipNameContains(const std::string& name, const std::string& text) {
    if (text.empty()) return false;
    // For example, take a name of a lead byte 0xB0 then 'A', and the text "A". Position 0 fails,
    // the lead byte moves at to 2, so the 'A' is never tried and the result is false.
    for (size_t at = 0; at < name.size();) {
        if (name.compare(at, text.size(), text) == 0) return true;
        const auto byte = static_cast<unsigned char>(name[at]);
        // A lead byte at the very end has no second byte: it stands alone.
        at += byte >= 0x81 && byte <= 0xFE && at + 1 < name.size() ? 2 : 1;
    }
    return false;
}
