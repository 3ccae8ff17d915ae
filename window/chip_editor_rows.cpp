/*
 * Converts between chip records and the editor grid's rows of 13 texts, checks rows before Save,
 * and supplies the editor's list texts and messages. One table, kNumberColumns, drives columns 3
 * to 12 both ways: RowFromRecord formats each field with it, and RecordFromRow reads each cell
 * back and checks it against the field's limit. RecordsFromRows runs RecordFromRow row by row,
 * then checks that the chip lists could select every record, then appends the end record. Every
 * message table has three entries, indexed by ValidLanguage's result, and messages name cells
 * through EditorCellPlace.
 */
#include "chip_editor_rows.h"

#include "chip_list_model.h"
#include "chip_name.h"
#include "chip_size_list.h"
#include "encoding.h"
#include "exceptions.h"
#include "message_table.h"
#include "sysutils.h"

#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

const std::array<const char*, kEditorColumns> EditorColumnCaptions = {
    "芯片类型", "芯片厂家", "芯片型号", "芯片ID", "FLASH",    "FLASH页", "类型",
    "子类型",   "延时",     "工作电压", "EEPROM", "EEPROM页", "关联XML"};
// Widths in pixels, index for index with the captions above; the grid takes them through
// SetColWidth.
const std::array<int, kEditorColumns> EditorColumnWidths = {75, 75, 75, 60, 60, 60, 60,
                                                            60, 60, 60, 75, 60, 60};

namespace {

// The editor's own messages, which the message table does not carry.
const char* const kNameTooLong[3] = {"芯片名称超过 47 个字节：%s", "芯片名稱超過 47 個字節：%s",
                                     "The chip name is longer than 47 bytes: %s"};
const char* const kNotInCodePage[3] = {
    "%s：代码页 936 中没有“%s”中的字符，芯片库无法保存。",
    "%s：代碼頁 936 中沒有「%s」中的字符，芯片庫無法保存。",
    "%s: code page 936 lacks characters of \"%s\"; the chip database cannot store it."};
const char* const kCellPlace[3] = {"第 %d 行“%s”列", "第 %d 行「%s」列", "Row %d, column %s"};
// A name part refused, by what the chip lists would do with it (NamePartFault order).
const char* const kNamePartRefused[3][2] = {
    {"%s：“%s”以双引号开头，芯片列表会把它当作带引号的名称来读，芯片库无法保存。",
     "%s：“%s”含有逗号、空格或控制字符，芯片列表会在该处拆开名称，芯片库无法保存。"},
    {"%s：「%s」以雙引號開頭，芯片列表會把它當作帶引號的名稱來讀，芯片庫無法保存。",
     "%s：「%s」含有逗號、空格或控制字符，芯片列表會在該處拆開名稱，芯片庫無法保存。"},
    {"%s: \"%s\" begins with a double quote, which the chip lists read as the start of a "
     "quoted name; the chip database cannot store it.",
     "%s: \"%s\" holds a comma, blank or control character, where the chip lists would split "
     "the name; the chip database cannot store it."}};
const char* const kNoModel[3] = {
    "%s：芯片型号为空，芯片列表无法选择这个芯片，芯片库无法保存。",
    "%s：芯片型號為空，芯片列表無法選擇這個芯片，芯片庫無法保存。",
    "%s: the model is empty, so the chip lists could not select the chip; the chip database "
    "cannot store it."};
const char* const kListedAsEarlier[3] = {
    "%s：芯片列表会把“%s”列为之前某行的项目（不区分大小写时相同），无法选择这个芯片，芯片库无法"
    "保存。",
    "%s：芯片列表會把「%s」列為之前某行的項目（不區分大小寫時相同），無法選擇這個芯片，芯片庫無法"
    "保存。",
    "%s: the chip lists would list \"%s\" as an earlier row's item, which equals it when letter "
    "case is ignored, so they could not select this chip; the chip database cannot store it."};
const char* const kOutOfRange[3] = {
    "%s：“%s”不在 0 到 %s 之间，芯片库无法保存。", "%s：「%s」不在 0 到 %s 之間，芯片庫無法保存。",
    "%s: \"%s\" is not between 0 and %s; the chip database cannot store it."};
const char* const kTableFull[3] = {"芯片表最多容纳 999 个芯片。", "芯片表最多容納 999 個芯片。",
                                   "The chip table holds at most 999 chips."};

// "%i" of base << index for an index within the list's count items, else an empty cell.
std::string ShiftedText(int32_t base, int32_t index, int32_t count) {
    // An index outside the list means no item is selected, so the cell stays empty. For example,
    // base 64 and index 3 give "512".
    if (index < 0 || index >= count) return {};
    return Format("%i", base << index);
}

// A number field of the record as the grid shows it: its format and the largest value it
// holds, which is what its width allows.
struct NumberColumn {
    const char* format;
    // The largest value the field's own type holds; a cell above it is refused rather than
    // truncated.
    uint32_t limit;
    uint32_t (*get)(const ChipRecord&);
    void (*set)(ChipRecord&, uint32_t);
};

// Builds a column entry for any ChipRecord member: the getter widens the field to uint32_t, and
// the setter narrows back to its type, which loses nothing once the value is within limit.
template <auto Field> NumberColumn Column(const char* format) {
    using Type = std::remove_cvref_t<decltype(std::declval<ChipRecord>().*Field)>;
    return {format, std::numeric_limits<Type>::max(),
            [](const ChipRecord& r) -> uint32_t { return r.*Field; },
            [](ChipRecord& r, uint32_t v) { r.*Field = static_cast<Type>(v); }};
}

// Columns 0 to 2 are the name parts; kNumberColumns is indexed by column minus this.
constexpr int kFirstNumberColumn = 3;
// Columns 3 to 12.
const NumberColumn kNumberColumns[kEditorColumns - kFirstNumberColumn] = {
    Column<&ChipRecord::ChipId>("0x%X"),   Column<&ChipRecord::Capacity>("%u"),
    Column<&ChipRecord::PageSize>("%u"),   Column<&ChipRecord::Family>("%u"),
    Column<&ChipRecord::Algorithm>("%u"),  Column<&ChipRecord::Delay>("%u"),
    Column<&ChipRecord::Voltage>("%u"),    Column<&ChipRecord::EepromSize>("%u"),
    Column<&ChipRecord::EepromPage>("%u"), Column<&ChipRecord::XmlLink>("%u")};

// A trimmed part that the lists read as other parts either begins with a double quote or
// holds a separator: a quote further in is a character like any other.
NamePartFault NamePartFaultOf(const std::string& part) {
    // Only called once a part has already failed a split check, so anything that does not begin
    // with a quote is reported as a separator.
    return !part.empty() && part[0] == '"' ? NamePartFault::LeadingQuote : NamePartFault::Separator;
}

// The three parts of a name in column order.
std::array<std::string, 3> PartsOf(const EditorNameParts& p) {
    return {p.Kind, p.Maker, p.Model};
}
std::array<std::string, 3> PartsOf(const ChipNameFields& f) {
    return {f.Kind, f.Maker, f.Model};
}

// rowNumber: the grid row, which the messages name.
ChipRecord RecordFromRow(const EditorRow& row, int32_t rowNumber, int32_t language) {
    const int32_t lang = ValidLanguage(language);
    // Parts are trimmed before joining, so " SPI ", "W", "25Q" become "SPI,W,25Q".
    const std::array<std::string, 3> parts = {Trim(row[0]), Trim(row[1]), Trim(row[2])};
    const std::string name = parts[0] + "," + parts[1] + "," + parts[2];
    // The test is >=, so the joined name always leaves at least one byte of the Name field unused.
    if (name.size() >= sizeof(ChipRecord::Name))
        throw Exception(Format(kNameTooLong[lang], Cp936ToUtf8(name).c_str()));
    // The editor reads a name back at its commas, the chip lists at commas, blanks and quotes:
    // both must give these parts again, or the record would list as another chip.
    const std::array<std::string, 3> editorParts = PartsOf(SplitEditorName(name));
    const std::array<std::string, 3> listParts = PartsOf(SplitChipName(name));
    // Example: model "A B" survives the editor's split, but the lists split it at the blank, so it
    // is refused as a Separator fault in column 2.
    for (size_t p = 0; p < parts.size(); ++p)
        if (editorParts[p] != parts[p] || listParts[p] != parts[p])
            throw Exception(EditorNamePartMessage(
                NamePartFaultOf(parts[p]), static_cast<int32_t>(p), rowNumber, parts[p], lang));
    // Checked after the split checks, so an empty model is only reported once the parts read back
    // as typed.
    if (parts[2].empty())
        throw Exception(Format(kNoModel[lang], EditorCellPlace(2, rowNumber, lang).c_str()));

    // Value-initialised, so bytes that SetChipName and the number fields do not write stay zero.
    ChipRecord record{};
    SetChipName(record, name);
    for (int column = kFirstNumberColumn; column < kEditorColumns; ++column) {
        const NumberColumn& field = kNumberColumns[column - kFirstNumberColumn];
        const std::string& text = row[static_cast<size_t>(column)];
        // A number beyond 64 bits is beyond every field, like any other too large for its own.
        int64_t wide = 0;
        // A text too large even for 64 bits becomes -1 so that it gets the range message naming
        // the cell, not EditorCellNumber's conversion error.
        const int64_t value =
            ReadInt64(text, wide) == TIntegerText::TooLarge ? -1 : EditorCellNumber(text);
        // An out-of-range cell aborts the whole conversion; nothing is written for that or any
        // later field.
        if (value < 0 || value > int64_t{field.limit})
            throw Exception(EditorOutOfRangeMessage(column, rowNumber, text, lang));
        field.set(record, static_cast<uint32_t>(value));
    }
    return record;
}

} // namespace

EditorNameParts SplitEditorName(const std::string& name) {
    EditorNameParts parts;
    // Only the first two commas split. "A" gives model "A", "A,B" gives kind "A" and model "B",
    // and "A,B,C,D" gives model "C,D".
    const size_t first = name.find(',');
    const std::string rest = first == std::string::npos ? name : name.substr(first + 1);
    if (first != std::string::npos) parts.Kind = name.substr(0, first);
    const size_t second = rest.find(',');
    if (second == std::string::npos) {
        parts.Model = rest;
    } else {
        parts.Maker = rest.substr(0, second);
        parts.Model = rest.substr(second + 1);
    }
    return parts;
}

EditorRow RowFromRecord(const ChipRecord& r) {
    // Uses the editor's split, the same one that RecordFromRow checks against, so a saved name
    // comes back as the same three cells.
    const EditorNameParts name = SplitEditorName(ChipNameText(r));
    EditorRow row;
    row[0] = name.Kind;
    row[1] = name.Maker;
    row[2] = name.Model;
    for (int column = kFirstNumberColumn; column < kEditorColumns; ++column) {
        const NumberColumn& field = kNumberColumns[column - kFirstNumberColumn];
        // For example, a ChipId of 0x1F shows as "0x1F", while the other fields show in decimal.
        row[static_cast<size_t>(column)] = Format(field.format, field.get(r));
    }
    return row;
}

EditorRow RowFromControls(const EditorControls& c) {
    // Item counts of each list, which bound the indices that ShiftedText accepts.
    const int32_t sizes = static_cast<int32_t>(kSizeListCount);
    const int32_t pages = static_cast<int32_t>(EditorPageTexts().size());
    const int32_t eepromSizes = static_cast<int32_t>(EditorEepromSizeTexts().size());
    int32_t algorithm = c.Algorithm;
    // The 93 series stores its 8-bit organisations as 7..11 and its 16-bit ones as 87..91.
    if (c.Family == Eeprom93) algorithm += c.Algorithm < 5 ? 7 : 82;
    return {c.Kind,
            c.Maker,
            c.Model,
            c.ChipId,
            ShiftedText(64, c.Size, sizes),
            ShiftedText(1, c.Page, pages),
            Format("%i", c.Family),
            Format("%i", algorithm),
            c.Delay,
            Format("%i", c.Voltage),
            c.EepromSize == 0 ? std::string("0") : ShiftedText(1, c.EepromSize, eepromSizes),
            ShiftedText(1, c.EepromPage, pages),
            c.XmlLink};
}

int32_t HalvingCount(int64_t v) {
    int32_t n = 0;
    // Example: 512 halves nine times down to 1, giving item 9; 6 gives 2, so a value that is not a
    // power of two maps to the item of the power below it.
    while (v > 1) {
        v /= 2;
        ++n;
    }
    return n;
}

int64_t AlgorithmItemFor(int32_t family, int32_t sizeItem, int64_t algorithm, int32_t current) {
    switch (family) {
    case Flash25:
        return algorithm;
    case Eeprom24:
        // The size item alone decides: items 0 to 5 give algorithm item 0, higher items give 1.
        return sizeItem < 6 ? 0 : 1; // below 4 KB
    case Eeprom93:
        // Stored values below 80 are the 8-bit range 7 to 11, so 9 gives item 2 and 88 gives item
        // 6.
        return algorithm < 80 ? algorithm - 7 : algorithm - 82;
    case Eeprom25:
    case Eeprom95:
        return sizeItem < 4 ? 0 : 1; // 512 bytes or less
    default:
        // An unknown family leaves the list where it already is.
        return current;
    }
}

std::vector<ChipRecord> RecordsFromRows(const std::vector<EditorRow>& rows,
                                        const ChipTableArray& current, int32_t language) {
    // Checked before any row is read. It also keeps current[rows.size()] below within the table,
    // because at most kChipTableSlots - 1 rows pass.
    if (rows.size() > static_cast<size_t>(kEditorMaxRecords))
        throw Exception(EditorTableFullMessage(language));
    std::vector<ChipRecord> records;
    // One extra slot for the end record appended last.
    records.reserve(rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        records.push_back(RecordFromRow(rows[r], static_cast<int32_t>(r + 1), language));
    // The main window's lists show one item for names equal but for letter case, and the
    // records under an item are found by its bytes: a chip they cannot select is not saved.
    int32_t part = -1;
    // Returns the index of the first record the lists could not select, or -1, and sets part to
    // the column at fault; the grid row is that index + 1.
    const int32_t unselectable = FirstUnselectableChip(records, part);
    if (unselectable >= 0) {
        const int32_t lang = ValidLanguage(language);
        throw Exception(Format(
            kListedAsEarlier[lang], EditorCellPlace(part, unselectable + 1, lang).c_str(),
            Cp936ToUtf8(Trim(rows[static_cast<size_t>(unselectable)][static_cast<size_t>(part)]))
                .c_str()));
    }
    // The end record is built from the byte form, so the first 20 bytes are cleared in stored
    // layout whatever the struct's member order.
    ChipRecord end = current[rows.size()];
    uint8_t bytes[kChipRecordSize];
    ChipRecordToBytes(end, bytes);
    std::memset(bytes, 0, 20);
    records.push_back(ChipRecordFromBytes(bytes));
    return records;
}

int64_t EditorCellNumber(const std::string& text) {
    int64_t value = 0;
    if (!TryStrToInt64(text, value))
        throw EConvertError("'" + Cp936ToUtf8(text) + "' is not a valid integer value");
    // Hexadecimal digits wrap in 64 bits, so a minus sign before more than 63 bits of them
    // would read as a number above zero: such a text stands for a negative number.
    const size_t sign = text.find_first_not_of(' ');
    if (value > 0 && sign != std::string::npos && text[sign] == '-') return -value;
    return value;
}

std::string EditorTypedBytes(const std::string& text, const std::string& place, int32_t language) {
    // Only a text that comes back unchanged is stored.
    std::string bytes;
    // Utf8ToCp936Exact only succeeds when the bytes convert back to the same text, so a character
    // that code page 936 lacks is refused instead of stored as a substitute.
    if (!Utf8ToCp936Exact(text, bytes))
        throw Exception(
            Format(kNotInCodePage[ValidLanguage(language)], place.c_str(), text.c_str()));
    return bytes;
}

std::string EditorCellPlace(int32_t column, int32_t row, int32_t language) {
    // A column outside the grid gets an empty caption rather than an out-of-range read.
    const char* caption = column >= 0 && column < kEditorColumns
                              ? EditorColumnCaptions[static_cast<size_t>(column)]
                              : "";
    return Format(kCellPlace[ValidLanguage(language)], row, caption);
}

std::string EditorNamePartMessage(NamePartFault fault, int32_t column, int32_t row,
                                  const std::string& part, int32_t language) {
    const int32_t lang = ValidLanguage(language);
    return Format(kNamePartRefused[lang][static_cast<size_t>(fault)],
                  EditorCellPlace(column, row, lang).c_str(), Cp936ToUtf8(part).c_str());
}

std::string EditorOutOfRangeMessage(int32_t column, int32_t row, const std::string& text,
                                    int32_t language) {
    const int32_t lang = ValidLanguage(language);
    // The column must be 3 to 12, because it indexes kNumberColumns directly.
    const NumberColumn& field = kNumberColumns[column - kFirstNumberColumn];
    // The limit is shown in the field's own format, so the chip ID column gives its range in
    // hexadecimal.
    return Format(kOutOfRange[lang], EditorCellPlace(column, row, lang).c_str(),
                  Cp936ToUtf8(text).c_str(), Format(field.format, field.limit).c_str());
}

std::string EditorTableFullMessage(int32_t language) {
    return kTableFull[ValidLanguage(language)];
}

const std::vector<const char*>& EditorFamilyTexts() {
    static const std::vector<const char*> texts = {
        "25 flash 系列", "24 eeprom 系列", "93 eeprom 系列", "25 eeprom 系列", "95 eeprom 系列"};
    return texts;
}

const std::vector<const char*>& EditorPageTexts() {
    // Item i stands for 1 << i bytes; ShiftedText(1, i, ...) writes the same number into the cell.
    static const std::vector<const char*> texts = {"1",  "2",  "4",   "8",  "16",
                                                   "32", "64", "128", "256"};
    return texts;
}

const std::vector<const char*>& EditorVoltageTexts() {
    static const std::vector<const char*> texts = {"3.3V", "1.8V", "5.0V"};
    return texts;
}

const std::vector<const char*>& EditorEepromSizeTexts() {
    // Item 0 is zero bytes; from item 1 on, item i is 1 << i bytes, matching RowFromControls.
    static const std::vector<const char*> texts = {
        "0B",    "2B",    "4B",  "8B",  "16B", "32B",  "64B",  "128B", "256B",
        "512B",  "1KB",   "2KB", "4KB", "8KB", "16KB", "32KB", "64KB", "128KB",
        "256KB", "512KB", "1MB", "2MB", "4MB", "8MB",  "16MB", "32MB", "64MB"};
    return texts;
}

const std::vector<const char*>& EditorAlgorithmTexts(int32_t family) {
    // Each list is built once on first call, and the returned references stay valid for the
    // program's life.
    static const std::vector<const char*> none;
    static const std::vector<const char*> flash25 = {"非SST SPI flash", "SST SPI flash"};
    static const std::vector<const char*> eeprom24 = {"小于4KB", "大于等于4KB"};
    static const std::vector<const char*> eeprom93 = {
        "93C46 8 BITS",  "93C57 8 BITS",  "93C66 8 BITS",  "93C76 8 BITS",  "93C86 8 BITS",
        "93C46 16 BITS", "93C57 16 BITS", "93C66 16 BITS", "93C76 16 BITS", "93C86 16 BITS"};
    static const std::vector<const char*> eeprom25 = {"小于512B", "大等于512B", "大于64KB"};
    switch (family) {
    case Flash25:
        return flash25;
    case Eeprom24:
        return eeprom24;
    case Eeprom93:
        return eeprom93;
    case Eeprom25:
    // The two families share one list; any other value, including -1 with no family chosen, gets
    // the empty list.
    case Eeprom95:
        return eeprom25;
    default:
        return none;
    }
}
