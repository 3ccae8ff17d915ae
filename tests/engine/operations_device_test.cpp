// The seven operations through the emulated programmer: the table of steps row by row,
// detection's paths, and a transfer failing at every step.
#include "device_test.h"
#include "encoding.h"
#include "message_table.h"

#include <cstring>

namespace {

using Operation = void (ProgrammerOperations::*)(TObject*);

struct Row {
    const char* name;
    Operation run;
    uint8_t family;
    std::vector<int> commands; // command codes on the bus, polls and pages included
    Names main;                // what the window sees, progress and message runs left out
};

struct NamedOperation {
    const char* name;
    Operation run;
};
const NamedOperation kEveryOperation[] = {{"Read", &ProgrammerOperations::ToolReadClick},
                                          {"Erase", &ProgrammerOperations::ToolEraseClick},
                                          {"Write", &ProgrammerOperations::ToolWriteClick},
                                          {"Verify", &ProgrammerOperations::ToolVerifyClick},
                                          {"Auto", &ProgrammerOperations::ToolAutoClick},
                                          {"Blank", &ProgrammerOperations::ToolBankClick},
                                          {"Detect", &ProgrammerOperations::BitBtn1Click}};

const Names kQuery{"SetControlsEnabled", "SetControlsEnabled", "SetStatusText"};

Names Join(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class OperationsTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        UseChip(Flash25, 0x400, 256, 5);
        link.api.set_busy_polls(1);
        state.DataLength = 0x400;
        TDateTime t = 46000.5;
        ops.Clock = [t]() mutable { return t += 1.0 / 86400; };
    }
    // The buffer holds image and 0xFF after it; DataLength is the image's length.
    void PutImage(const std::vector<uint8_t>& image) {
        std::fill_n(state.ImageBuffer.get(), kImageBufferSize, 0xFF);
        std::copy(image.begin(), image.end(), state.ImageBuffer.get());
        state.DataLength = static_cast<int32_t>(image.size());
    }
};

TEST_F(OperationsTest, EachOperationRowByRow) {
    const Names begin{"SetControlsEnabled"};
    const Names end{"SetControlsEnabled", "SetStatusText"};
    const Names finishLog{"SetElapsedText", "Beep", "NextLogPrefix", "AddLogLine"};
    const Names stream{"SetStatusText", "ShowProgress", "SetProgressMax", "HideProgress"};
    const Names read{"SetStatusText", "ShowProgress", "SetProgressMax", "ReloadHexView",
                     "HideProgress"};
    const Row rows[] = {
        {"Read",
         &ProgrammerOperations::ToolReadClick,
         Flash25,
         {9, 8, 7, 5, 8},
         Join({kQuery, begin, read, finishLog, end})},
        {"Read 25 EEPROM",
         &ProgrammerOperations::ToolReadClick,
         Eeprom25,
         {7, 5, 8},
         Join({begin, read, finishLog, end})},
        {"Read 95 EEPROM",
         &ProgrammerOperations::ToolReadClick,
         Eeprom95,
         {7, 5, 8},
         Join({begin, read, finishLog, end})},
        {"Erase",
         &ProgrammerOperations::ToolEraseClick,
         Flash25,
         {9, 8, 7, 2, 10, 10, 8},
         Join({kQuery,
               begin,
               {"SetStatusText", "ShowProgress", "SetProgressMax", "HideProgress"},
               finishLog,
               end})},
        {"Write",
         &ProgrammerOperations::ToolWriteClick,
         Flash25,
         {9, 8, 7, 5, 8},
         Join({{"TakeHexViewEdits"}, kQuery, begin, stream, finishLog, end})},
        {"Write 25 EEPROM",
         &ProgrammerOperations::ToolWriteClick,
         Eeprom25,
         {7, 5, 8},
         Join({{"TakeHexViewEdits"}, begin, stream, finishLog, end})},
        {"Verify",
         &ProgrammerOperations::ToolVerifyClick,
         Eeprom25,
         {9, 8, 7, 5, 8},
         Join({{"TakeHexViewEdits"},
               kQuery,
               begin,
               stream,
               {"NextLogPrefix", "AddLogLine", "SetElapsedText", "Beep"},
               end})},
        {"Blank",
         &ProgrammerOperations::ToolBankClick,
         Eeprom95,
         {9, 8, 7, 5, 8},
         Join({kQuery,
               begin,
               stream,
               {"NextLogPrefix", "AddLogLine", "SetElapsedText", "Beep"},
               end})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseChip(row.family, 0x400, 256, 5);
        link.api.set_busy_polls(1);
        if (row.run == &ProgrammerOperations::ToolVerifyClick) {
            link.api.chip_memory()[0] = 0x11;
            state.ImageBuffer[0] = 0x11;
        }
        if (row.run == &ProgrammerOperations::ToolReadClick) link.api.chip_memory()[0] = 0x11;
        state.DataLength = 0x400;
        link.ClearLog();
        ui.Clear();
        (ops.*row.run)(nullptr);
        EXPECT_EQ(link.CommandCodes(), row.commands);
        EXPECT_EQ(ui.MainNames(), row.main);
        EXPECT_EQ(ui.Texts("SetElapsedText"), Names{"00:00:01"});
        EXPECT_TRUE(ui.Texts("ShowError").empty());
        EXPECT_EQ(ui.LastStatus(), "Ready");
        EXPECT_FALSE(ops.SessionRunning());
    }
    EXPECT_EQ(ui.Texts("AddLogLine"), Names{"008:Bank Complete!"});
}

TEST_F(OperationsTest, LogLinesInTheLanguageOfTheMoment) {
    state.Language = 0;
    link.api.chip_memory()[0] = 0;
    ops.ToolReadClick(nullptr);
    state.Language = 1;
    ops.ToolEraseClick(nullptr);
    EXPECT_EQ(ui.Texts("AddLogLine"), (Names{"001:读出完成！", "002:擦除完成！"}));
}

TEST_F(OperationsTest, AutoRunsTheTickedStepsAndLogsAfterTheVerify) {
    for (int i = 0; i < 0x400; ++i)
        state.ImageBuffer[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    ops.ToolAutoClick(nullptr);
    EXPECT_EQ(link.CommandCodes(), (std::vector<int>{9, 8, 7, 2, 10, 10, 5, 5, 8}));
    EXPECT_EQ(ui.Texts("AddLogLine"), Names{"001:AUTO Complete!"});
    EXPECT_EQ(ui.Count("Beep"), 1u);
    auto memory = Memory();
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), state.ImageBuffer.get()));
}

TEST_F(OperationsTest, AutoWithNothingTickedOpensTheSessionAndBeeps) {
    ui.Options = {false, false, false};
    ops.ToolAutoClick(nullptr);
    EXPECT_EQ(link.CommandCodes(), (std::vector<int>{9, 8, 7, 8}));
    EXPECT_EQ(ui.Texts("SetElapsedText"), Names{"00:00:01"});
    EXPECT_EQ(ui.Count("Beep"), 1u);
    EXPECT_EQ(ui.Count("AddLogLine"), 0u);
}

TEST_F(OperationsTest, AutoStopsWhenTheCapacityQuestionIsAnsweredNo) {
    state.DataLength = 0x800;
    ui.YesNoAnswers = {false};
    ops.ToolAutoClick(nullptr);
    EXPECT_EQ(link.CommandCodes(), (std::vector<int>{9, 8, 7, 2, 10, 10, 8}));
    EXPECT_EQ(ui.Count("Beep"), 0u);
    EXPECT_EQ(ui.Count("AddLogLine"), 0u);
}

TEST_F(OperationsTest, EmptySocketEndsEveryOperationAfterTheQuery) {
    link.api.set_query_kind(0);
    for (const Operation run :
         {&ProgrammerOperations::ToolReadClick, &ProgrammerOperations::ToolEraseClick,
          &ProgrammerOperations::ToolWriteClick, &ProgrammerOperations::ToolVerifyClick,
          &ProgrammerOperations::ToolAutoClick, &ProgrammerOperations::ToolBankClick}) {
        link.ClearLog();
        ui.Clear();
        (ops.*run)(nullptr);
        EXPECT_EQ(link.CommandCodes(), (std::vector<int>{9, 8}));
        EXPECT_EQ(ui.Texts("ShowError"),
                  Names{"No chips detected, please put the chip to try again!"});
    }
}

TEST_F(OperationsTest, ReadOfAnEmptyChipAndAFailedVerify) {
    ops.ToolReadClick(nullptr);
    EXPECT_EQ(ui.Texts("AddLogLine"), Names{"001:Read Complete!"});
    EXPECT_EQ(ui.Calls.back().Text, "The chip is empty!");
    ui.Clear();
    state.DataLength = 16;
    state.ImageBuffer[3] = 0;
    ops.ToolVerifyClick(nullptr);
    EXPECT_EQ(ui.Texts("ShowError"), Names{"Flash check error address:3h"});
    EXPECT_EQ(ui.Count("Beep"), 1u);
    EXPECT_EQ(ui.Count("AddLogLine"), 0u);
}

TEST_F(OperationsTest, ElapsedTimeAcrossMidnight) {
    std::vector<TDateTime> times{EncodeDateTime(2026, 1, 1, 23, 59, 50, 0),
                                 EncodeDateTime(2026, 1, 2, 0, 0, 20, 0)};
    ops.Clock = [&times, i = size_t{0}]() mutable { return times[i++]; };
    ops.ToolEraseClick(nullptr);
    EXPECT_EQ(ui.Texts("SetElapsedText"), Names{"00:00:30"});
}

TEST_F(OperationsTest, NoSecondOperationFromTheMessageLoopOfASession) {
    int nested = 0;
    ui.OnProcessMessages = [&] {
        EXPECT_TRUE(ops.SessionRunning());
        const size_t before = link.CommandCodes().size();
        ops.ToolEraseClick(nullptr);
        ops.BitBtn1Click(nullptr);
        EXPECT_EQ(link.CommandCodes().size(), before);
        ++nested;
    };
    ops.ToolReadClick(nullptr);
    EXPECT_GT(nested, 0);
    EXPECT_FALSE(ops.SessionRunning());
}

// --- detection ----------------------------------------------------------------------

class DetectionTest : public OperationsTest {
protected:
    void SetUp() override {
        OperationsTest::SetUp();
        ui.SimulateLists = true;
        Add(0, "SPI_FLASH,Winbond,W25Q80", 0xEF4014);
        Add(1, "SPI_FLASH,Macronix,MX25L8005", 0xC22014);
        Add(2, "24_EEPROM,Atmel,AT24C02", 0xFFFFFF);
        Add(3, Utf8ToCp936("SPI_FLASH,华邦,W25Q16"), 0xEF4015);
        Add(4, "SPI_FLASH,OnlyTwo", 0xAA0001);
        // Identifications no flash chip of the list answers: EEPROMs keep 0 (or whatever an
        // editor left there), and a flash record may carry 0 when nobody filled it in.
        Add(5, "24_EEPROM,Atmel,AT24C01A", 0, Eeprom24);
        Add(6, "24_EEPROM,Atmel,AT24C04", 0x334455, Eeprom24);
        Add(7, "SPI_FLASH,Blank,Zeros", 0);
        Add(9, "SPI_FLASH,Behind,End", 0x112233); // slot 8 ends the list
        ui.SelectChip(0, 0, 0);
        ui.Clear();
        link.api.set_query_kind(1);
    }
    void Add(size_t slot, const std::string& name, uint32_t id, uint8_t family = Flash25) {
        ChipRecord& r = state.ChipTable[slot];
        r = ChipRecord{};
        SetChipName(r, name);
        r.ChipId = id;
        r.Family = family;
        r.Capacity = 0x100000;
        r.PageSize = 256;
    }
    void Reply(uint32_t id) { link.api.set_chip(Flash25, 0x1000, 256, id); }
};

TEST_F(DetectionTest, FoundIdentificationSelectsKindMakerAndModel) {
    Reply(0xC22014);
    ops.BitBtn1Click(nullptr);
    EXPECT_EQ(ui.NumbersOf("SelectChip"), (std::vector<std::vector<int64_t>>{{0, 1, 0}}));
    EXPECT_EQ(state.ChipIndex, 1);
    EXPECT_EQ((std::vector<int32_t>{state.KindIndex, state.MakerIndex, state.ModelIndex}),
              (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(ui.Texts("ShowInformation"),
              Names{"The chip was detected:MX25L8005\n\n Chip typeSPI_FLASH"});
}

TEST_F(DetectionTest, ChineseNamesAreSelectedAsTheListsShowThem) {
    Reply(0xEF4015);
    ops.BitBtn1Click(nullptr);
    EXPECT_EQ(state.ChipIndex, 3);
    EXPECT_EQ(ui.Shown(ChipList::Maker), "华邦");
    EXPECT_EQ(ui.Texts("ShowInformation"),
              Names{"The chip was detected:W25Q16\n\n Chip typeSPI_FLASH"});
}

// Detection selects the record that answered, or, when the lists cannot select it (they look
// the name's parts up without regard to letter case and never list an empty model), says so
// and changes nothing: the lists always show the chip that the operations use.
TEST_F(DetectionTest, SelectsTheAnsweringRecordOrChangesNothing) {
    struct Record {
        const char* name;
        uint32_t id;
    };
    const std::vector<Record> letterCase = {
        {"FLASH,W,X", 0xA00001}, // 0
        {"flash,M,Y", 0xA00002}, // 1: its kind is listed as FLASH
        {"EE,A,Z", 0xA00003},    // 2
        {"EE,A,z", 0xA00004},    // 3: listed as the model Z of record 2
        {"EE,A,Z", 0xA00005},    // 4: the name of record 2
        {"EE,a,Q", 0xA00006},    // 5: listed as the manufacturer A of record 2
        {"EE,B,Q", 0xA00007},    // 6: selectable behind the others
    };
    const std::vector<Record> fewFields = {
        {"K,M,A", 0xB00001},             // 0
        {"Z,N,", 0xB00002},              // 1: the editor's blank model
        {"SPI_FLASH,OnlyTwo", 0xB00003}, // 2
        {"SPI", 0xB00004},               // 3
        {"Z,N,B", 0xB00005},             // 4: selectable behind the others
    };
    const struct Case {
        const char* what;
        const std::vector<Record>& table;
        int32_t before; // the record selected before
        uint32_t id;
        int32_t record; // the record then selected; -1: none can be
        const char *kind = "", *maker = "", *model = "";
    } cases[] = {
        {"first of its kind", letterCase, 2, 0xA00001, 0, "FLASH", "W", "X"},
        {"kind in other letters", letterCase, 2, 0xA00002, -1},
        {"model in other letters", letterCase, 0, 0xA00004, -1},
        {"name of an earlier record", letterCase, 0, 0xA00005, -1},
        {"manufacturer in other letters", letterCase, 2, 0xA00006, -1},
        {"behind unselectable records", letterCase, 0, 0xA00007, 6, "EE", "B", "Q"},
        {"blank model", fewFields, 0, 0xB00002, -1},
        {"two fields", fewFields, 0, 0xB00003, -1},
        {"one field", fewFields, 0, 0xB00004, -1},
        {"model beside a blank one", fewFields, 0, 0xB00005, 4, "Z", "N", "B"},
    };
    for (const int32_t language : {0, 2}) {
        state.Language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            state.ChipTable.fill(ChipRecord{});
            for (size_t i = 0; i < c.table.size(); ++i) Add(i, c.table[i].name, c.table[i].id);
            ui.Lists = {};
            int32_t k = -1, m = -1, n = -1;
            ASSERT_TRUE(ui.ChipPositions(c.before, k, m, n));
            ui.SelectChip(k, m, n);
            state.KindIndex = k;
            state.MakerIndex = m;
            state.ModelIndex = n;
            ASSERT_EQ(state.ChipIndex, c.before);
            const auto lists = ui.Lists;
            const auto shown = [&] {
                return std::vector<std::string>{ui.Shown(ChipList::Kind), ui.Shown(ChipList::Maker),
                                                ui.Shown(ChipList::Model)};
            };
            const std::vector<std::string> shownBefore = shown();
            ui.Clear();
            Reply(c.id);
            ops.BitBtn1Click(nullptr);
            if (c.record >= 0) {
                EXPECT_EQ(state.ChipIndex, c.record);
                EXPECT_EQ(shown(), (std::vector<std::string>{c.kind, c.maker, c.model}));
                EXPECT_EQ(
                    (std::array<int32_t, 3>{state.KindIndex, state.MakerIndex, state.ModelIndex}),
                    ui.ItemIndexes)
                    << "the saved positions are the lists' positions";
                EXPECT_EQ(ui.Count("SelectChip"), 1u);
                EXPECT_EQ(ui.Count("ShowError"), 0u);
                EXPECT_EQ(ui.Texts("ShowInformation"),
                          Names{Message(MsgChipDetected, language) + c.model +
                                Message(MsgChipTypeLabel, language) + c.kind});
            } else {
                EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgChipNotSelectable, language)});
                EXPECT_EQ(ui.Count("ShowInformation"), 0u);
                EXPECT_EQ(state.ChipIndex, c.before);
                EXPECT_EQ(ui.Lists, lists);
                EXPECT_EQ(shown(), shownBefore);
                EXPECT_EQ(
                    (std::vector<int32_t>{state.KindIndex, state.MakerIndex, state.ModelIndex}),
                    (std::vector<int32_t>{k, m, n}));
                // Neither the selection nor the hex view and its unsaved edits are touched.
                EXPECT_EQ(ui.Count("SelectChip"), 0u);
                EXPECT_EQ(ui.Count("ReloadHexView"), 0u);
                EXPECT_EQ(ui.Count("TakeHexViewEdits"), 0u);
            }
        }
    }
}

TEST_F(DetectionTest, UnknownIdentificationResetsTheListsAndShowsTheBytes) {
    const struct {
        uint32_t id;
        const char* bytes;
    } cases[] = {
        {0x000000, "00 00 00"}, // EEPROM records and a flash record hold 0
        {0xFFFFFF, "FF FF FF"}, // a flash record holds it
        {0x334455, "33 44 55"}, // only an EEPROM record holds it
        {0x998877, "99 88 77"}, // no record holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        ui.SelectChip(1, 0, 0);
        ui.Clear();
        Reply(c.id);
        ops.BitBtn1Click(nullptr);
        EXPECT_EQ(ui.NumbersOf("SelectChip"), (std::vector<std::vector<int64_t>>{{0, 0, 0}}));
        EXPECT_EQ(state.ChipIndex, 0);
        EXPECT_EQ(ui.Count("ShowInformation"), 0u);
        EXPECT_EQ(ui.Texts("ShowError"), Names{std::string("Unknown chip ID =") + c.bytes +
                                               "Please choose the compatibility type manually."});
    }
    EXPECT_EQ((std::vector<int32_t>{state.KindIndex, state.MakerIndex, state.ModelIndex}),
              (std::vector<int32_t>{0, 0, 0}));
    ui.Clear();
    Reply(0x112233); // only behind the end of the list
    ops.BitBtn1Click(nullptr);
    EXPECT_EQ(ui.Count("SelectChip"), 0u); // the first kind is selected already
    EXPECT_EQ(ui.Texts("ShowError"),
              Names{"Unknown chip ID =11 22 33Please choose the compatibility type manually."});
}

// A kind reply selects the first chip of kind entry 1 (24 series) or 2 (93 series), or, when
// the lists have no chip there to select, says so and changes nothing: the lists never go
// empty while the operations keep the chip before.
TEST_F(DetectionTest, FamilyRepliesSelectTheKindsFirstChipOrChangeNothing) {
    const std::vector<std::string> twoKinds = {"SPI_FLASH,W,X", "24_EEPROM,Atmel,AT24C02"};
    const std::vector<std::string> threeKinds = {"SPI_FLASH,W,X", "24_EEPROM,Atmel,AT24C02",
                                                 "93_EEPROM,Micro,93C46", "95_EEPROM,ST,M95"};
    const std::vector<std::string> blankModel = {"SPI_FLASH,W,X", "24_EEPROM,Atmel,AT24C02",
                                                 "93_EEPROM,Micro,", "93_EEPROM,Other,93C56"};
    const std::vector<std::string> oneKind = {"SPI_FLASH,W,X", "SPI_FLASH,W,Y"};
    const std::vector<std::string> oneRecord = {"24_EEPROM,Atmel,AT24C02"};
    const struct Case {
        const char* what;
        const std::vector<std::string>& table;
        int reply;
        int32_t kindBefore;  // the kind selected before, its first chip with it
        int32_t record;      // the record then in use; -1: none can be selected
        bool selects = true; // false: the kind is the selected one already
    } cases[] = {
        {"24 series", twoKinds, 2, 0, 1},
        {"24 series selected already", twoKinds, 2, 1, 1, false},
        {"93 series, kind list shorter", twoKinds, 3, 0, -1},
        {"93 series from the 24 series, kind list shorter", twoKinds, 3, 1, -1},
        {"24 series, one kind only", oneKind, 2, 0, -1},
        {"24 series, one record", oneRecord, 2, 0, -1},
        {"93 series, kind list longer", threeKinds, 3, 1, 2},
        {"93 series, first manufacturer without a model", blankModel, 3, 0, -1},
    };
    for (const int32_t language : {0, 2}) {
        state.Language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", language " << language);
            state.ChipTable.fill(ChipRecord{});
            for (size_t i = 0; i < c.table.size(); ++i) Add(i, c.table[i], 0, Eeprom24);
            ui.Lists = {};
            ui.SelectChip(c.kindBefore, 0, 0);
            const int32_t before = state.ChipIndex;
            const auto lists = ui.Lists;
            const auto indexes = ui.ItemIndexes;
            state.KindIndex = state.MakerIndex = state.ModelIndex = 7;
            ui.Clear();
            link.api.set_query_kind(c.reply);
            ops.BitBtn1Click(nullptr);
            EXPECT_EQ((std::vector<int32_t>{state.KindIndex, state.MakerIndex, state.ModelIndex}),
                      (std::vector<int32_t>{7, 7, 7}))
                << "the saved positions keep the chip chosen before";
            if (c.record >= 0) {
                EXPECT_EQ(state.ChipIndex, c.record);
                EXPECT_EQ(ui.Count("SelectChip"), c.selects ? 1u : 0u);
                EXPECT_EQ(ui.Count("ShowError"), 0u);
                EXPECT_EQ(ui.ItemIndexes, (std::array<int32_t, 3>{c.reply - 1, 0, 0}));
                EXPECT_EQ(ui.Texts("ShowInformation"), Names{Message(MsgFamilyDetected, language) +
                                                             ui.Lists[0].Shown(c.reply - 1) +
                                                             Message(MsgSelectManually, language)});
            } else {
                EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgKindNotSelectable, language)});
                EXPECT_EQ(ui.Count("ShowInformation"), 0u);
                EXPECT_EQ(state.ChipIndex, before);
                EXPECT_EQ(ui.Lists, lists);
                EXPECT_EQ(ui.ItemIndexes, indexes);
                EXPECT_EQ(ui.Count("SelectChip"), 0u);
                EXPECT_EQ(ui.Count("ReloadHexView"), 0u);
                EXPECT_EQ(ui.Count("TakeHexViewEdits"), 0u);
            }
        }
    }
}

// A record without a kind is listed under its own, empty, kind item: a kind reply for an entry
// the kind list does not have never lands on it, and changes nothing.
TEST_F(DetectionTest, AKindBeyondTheKindListNeverSelectsTheRecordWithoutAKind) {
    state.ChipTable.fill(ChipRecord{});
    Add(0, "SPI_FLASH,Winbond,W25X40", 0xEF3013);
    Chip().Capacity = 4096;
    Add(1, ",Atmel,AT24C02", 0, Eeprom24);
    state.ChipTable[1].Capacity = 256;
    state.ChipTable[1].PageSize = 8;
    const struct Case {
        int reply;
        uint32_t id;
        int32_t kindBefore;
        int32_t record; // -1: the kind cannot be shown
    } cases[] = {
        {3, 0, 0, -1},       {3, 0, 1, -1}, // the 93 series: no third kind
        {2, 0, 0, 1},                       // the second kind is the empty one
        {1, 0xEF3013, 1, 0}, {2, 0, 1, 1},  // found by its identification; already selected
    };
    for (const int32_t language : {0, 1, 2}) {
        state.Language = language;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "reply " << c.reply << " from kind "
                                              << c.kindBefore << ", language " << language);
            ui.Lists = {};
            ui.SelectChip(c.kindBefore, 0, 0);
            ASSERT_EQ(state.ChipIndex, c.kindBefore);
            const auto lists = ui.Lists;
            const auto indexes = ui.ItemIndexes;
            ui.Clear();
            Reply(c.id);
            link.api.set_query_kind(c.reply);
            ops.BitBtn1Click(nullptr);
            if (c.record < 0) {
                EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgKindNotSelectable, language)});
                EXPECT_EQ(ui.Count("ShowInformation"), 0u);
                EXPECT_EQ(ui.Count("SelectChip"), 0u);
                EXPECT_EQ(state.ChipIndex, c.kindBefore);
                EXPECT_EQ(ui.Lists, lists);
                EXPECT_EQ(ui.ItemIndexes, indexes);
                continue;
            }
            EXPECT_EQ(ui.Count("ShowError"), 0u);
            EXPECT_EQ(state.ChipIndex, c.record);
            EXPECT_EQ(ui.ItemIndexes, (std::array<int32_t, 3>{c.record, 0, 0}))
                << "the chip is shown at its own items";
            EXPECT_EQ(ui.Count("ShowInformation"), 1u);
        }
    }
}

// The reset to the lists' first chip after an unknown identification happens only when that
// is a chip; otherwise the lists and the chip in use stay as they were.
TEST_F(DetectionTest, UnknownIdentificationKeepsTheChipWhenTheFirstCannotBeSelected) {
    const std::vector<std::string> blankFirst = {"K,M,", "EE,A,B"};
    const std::vector<std::string> none = {};
    const struct Case {
        const char* what;
        const std::vector<std::string>& table;
        int32_t kindBefore;
    } cases[] = {
        {"first record without a model", blankFirst, 1},
        {"empty table", none, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.ChipTable.fill(ChipRecord{});
        for (size_t i = 0; i < c.table.size(); ++i) Add(i, c.table[i], 0x100 + i);
        ui.Lists = {};
        ui.SelectChip(c.kindBefore, 0, 0);
        const int32_t before = state.ChipIndex;
        const auto lists = ui.Lists;
        const auto indexes = ui.ItemIndexes;
        ui.Clear();
        Reply(0x998877);
        ops.BitBtn1Click(nullptr);
        EXPECT_EQ(ui.Count("SelectChip"), 0u);
        EXPECT_EQ(state.ChipIndex, before);
        EXPECT_EQ(ui.Lists, lists);
        EXPECT_EQ(ui.ItemIndexes, indexes);
        EXPECT_EQ(ui.Texts("ShowError"),
                  Names{"Unknown chip ID =99 88 77Please choose the compatibility type manually."});
    }
}

TEST_F(DetectionTest, OtherRepliesMeanNoChip) {
    for (const int kind : {0, 4, 255}) {
        ui.Clear();
        link.api.set_query_kind(kind);
        ops.BitBtn1Click(nullptr);
        EXPECT_EQ(ui.Names(), (Names{"SetControlsEnabled", "SpeedIndex", "SetControlsEnabled",
                                     "SetStatusText", "ShowError"}));
        EXPECT_EQ(ui.Texts("ShowError"),
                  Names{"No chips detected, please put the chip to try again!"});
    }
}

// --- faults -------------------------------------------------------------------------

TEST_F(OperationsTest, ATransferFailingAtAnyStepNeverYieldsASuccessLine) {
    const struct {
        int fault;
        int param;
    } faults[] = {{EMU_FAULT_ERROR, -5}, {EMU_FAULT_SHORT, 10}, {EMU_FAULT_TIMEOUT, 1}};
    for (const NamedOperation& op : kEveryOperation) {
        // A clean run gives the transfers. Two kinds may fail and still leave a whole result:
        // an end command (the work is done) and a string descriptor read while the programmer
        // is looked for (it then counts as absent and is found again, or "Not connected").
        UseChip(Flash25, 0x200, 256, 5);
        link.api.set_busy_polls(1);
        state.DataLength = 0x200;
        link.api.clear_records();
        const long first = link.api.transfer_count();
        (this->ops.*op.run)(nullptr);
        const long transfers = link.api.transfer_count() - first;
        std::vector<bool> isEnd;
        for (const emu_record& r : link.api.Records())
            if (r.kind == EMU_CALL_BULK_WRITE || r.kind == EMU_CALL_BULK_READ ||
                r.kind == EMU_CALL_CONTROL)
                isEnd.push_back(r.kind == EMU_CALL_CONTROL ||
                                (r.kind == EMU_CALL_BULK_WRITE &&
                                 EmulatorLink::IsCommandEndpoint(r.endpoint) && r.data[1] == 8));
        ASSERT_EQ(static_cast<long>(isEnd.size()), transfers) << op.name;
        for (long n = 0; n < transfers; ++n) {
            for (const auto& f : faults) {
                if (f.fault != EMU_FAULT_ERROR && n % 3 != 0) continue; // sampled
                SCOPED_TRACE(::testing::Message()
                             << op.name << " transfer " << n << " fault " << f.fault);
                UseChip(Flash25, 0x200, 256, 5);
                link.api.set_busy_polls(1);
                state.DataLength = 0x200;
                ui.Clear();
                link.api.add_fault(EMU_XFER_ANY, static_cast<int>(n), f.fault, f.param);
                (this->ops.*op.run)(nullptr);
                link.api.clear_faults();
                if (!isEnd[static_cast<size_t>(n)]) {
                    EXPECT_EQ(ui.Count("AddLogLine"), 0u);
                    EXPECT_EQ(ui.Count("ShowInformation"), 0u);
                    EXPECT_FALSE(ui.Texts("ShowError").empty());
                }
                EXPECT_TRUE(ui.ControlsEnabled());
                EXPECT_FALSE(this->ops.SessionRunning());
                EXPECT_EQ(link.api.open_handle_count(), 0);
            }
        }
    }
}

TEST_F(OperationsTest, UnknownFamilyIsRefusedBeforeTheProgrammerIsReached) {
    // With a programmer and a chip present, an Erase of family 9 used to send nothing and log
    // "Erase Complete!"; no operation may run on a family that no routine handles.
    for (const uint8_t family : {uint8_t{5}, uint8_t{9}, uint8_t{255}}) {
        for (const NamedOperation& op : kEveryOperation) {
            if (op.run == &ProgrammerOperations::BitBtn1Click) continue; // reads no record
            SCOPED_TRACE(::testing::Message() << op.name << " family " << int{family});
            UseChip(Flash25, 0x400, 256, 5);
            Chip().Family = family;
            state.DataLength = 0x400;
            link.ClearLog();
            ui.Clear();
            (ops.*op.run)(nullptr);
            EXPECT_TRUE(link.api.Records().empty());
            EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgBadChipRecord, 2)});
            EXPECT_EQ(ui.Count("AddLogLine"), 0u);
            EXPECT_EQ(ui.Count("Beep"), 0u);
            EXPECT_EQ(ui.Count("SetControlsEnabled"), 0u);
        }
    }
}

// Records that a database file may hold: Capacity is no whole number of chunks, so the last
// chunk would reach past the chip's end, where its address counter wraps to the first bytes.
struct OddRecord {
    const char* name;
    uint8_t family;
    uint32_t capacity;
    uint16_t pageSize;
};
const OddRecord kLastChunkPastTheEnd[] = {{"24 EEPROM 1000 / 8", Eeprom24, 1000, 8},
                                          {"25 EEPROM 64 / 256", Eeprom25, 64, 256},
                                          {"24 EEPROM 128 / 256", Eeprom24, 128, 256},
                                          {"95 EEPROM 0x10040 / 128", Eeprom95, 0x10040, 128},
                                          {"24 EEPROM 64 KiB / 200", Eeprom24, 0x10000, 200}};

std::vector<uint8_t> Pattern(uint32_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + seed);
    if (size > 0) bytes.back() = 0x5A; // the data length then reaches the chip's end
    return bytes;
}

// Without any chip (no chip database, or every record deleted, whose end record keeps the
// bytes of the last chip) the operations say that no chip is chosen, never that a record is
// invalid, and change nothing; an empty buffer is reported first, as with a chip. Detection
// finds nothing behind the end of the list and selects nothing.
TEST_F(OperationsTest, WithoutAnyChipNoChipIsChosenAndNothingChanges) {
    const struct {
        const char* what;
        bool leftover; // the end record keeps the last chip's bytes
    } tables[] = {{"no chip database", false}, {"every record deleted", true}};
    PutImage(Pattern(0x400, 3));
    for (const auto& table : tables) {
        state.ChipTable.fill(ChipRecord{});
        if (table.leftover) {
            UseChip(Flash25, 0x400, 256, 5, 0xEF3013);
            std::memset(Chip().Name, 0, 20);
        }
        link.api.set_chip(Flash25, 0x400, 256, 0xEF3013); // the chip that was deleted
        ui.SimulateLists = true;
        ui.Lists = {};
        ui.SelectChip(0, 0, 0);
        ASSERT_FALSE(state.ChipSelected());
        for (const int32_t language : {0, 1, 2}) {
            state.Language = language;
            for (const int32_t length : {0x400, 0}) {
                for (const NamedOperation& op : kEveryOperation) {
                    SCOPED_TRACE(::testing::Message()
                                 << table.what << ", " << op.name << ", language " << language
                                 << ", data length " << length);
                    state.DataLength = length;
                    link.ClearLog();
                    link.api.set_query_kind(1);
                    ui.Clear();
                    (ops.*op.run)(nullptr);
                    const bool usesBuffer = op.run == &ProgrammerOperations::ToolWriteClick ||
                                            op.run == &ProgrammerOperations::ToolVerifyClick ||
                                            op.run == &ProgrammerOperations::ToolAutoClick;
                    if (op.run == &ProgrammerOperations::BitBtn1Click) {
                        EXPECT_EQ(ui.Texts("ShowError"),
                                  Names{Message(MsgUnknownChipId, language) + "EF 30 13" +
                                        Message(MsgChooseCompatible, language)});
                    } else {
                        EXPECT_EQ(ui.Texts("ShowError"),
                                  Names{Message(usesBuffer && length == 0 ? MsgBufferEmpty
                                                                          : MsgNoChipChosen,
                                                language)});
                        EXPECT_TRUE(link.api.Records().empty()) << "nothing reaches the link";
                    }
                    EXPECT_EQ(ui.Count("SelectChip"), 0u);
                    EXPECT_EQ(ui.Count("SetControlsEnabled") + ui.Count("SetStatusText"),
                              op.run == &ProgrammerOperations::BitBtn1Click ? 3u : 0u);
                    EXPECT_EQ(ui.Count("AddLogLine") + ui.Count("Beep"), 0u);
                    EXPECT_EQ(state.ChipIndex, 0);
                    EXPECT_EQ(state.DataLength, length);
                }
            }
        }
        // Neither a kind answer finds a chip to select.
        for (const int reply : {2, 3}) {
            ui.Clear();
            link.api.set_query_kind(reply);
            ops.BitBtn1Click(nullptr);
            EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgKindNotSelectable, 2)});
            EXPECT_EQ(ui.Count("SelectChip"), 0u);
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(state.ImageBuffer.get(), state.ImageBuffer.get() + 0x400),
              Pattern(0x400, 3))
        << "the buffer is untouched";
}

TEST_F(OperationsTest, NoDataMovesWhenTheLastChunkWouldPassTheChipEnd) {
    for (const OddRecord& record : kLastChunkPastTheEnd) {
        for (const NamedOperation& op : kEveryOperation) {
            if (op.run == &ProgrammerOperations::BitBtn1Click) continue; // reads no record
            SCOPED_TRACE(::testing::Message() << record.name << " " << op.name);
            UseChip(record.family, record.capacity, record.pageSize, 5);
            const std::vector<uint8_t> chip = Pattern(record.capacity, 1);
            const std::vector<uint8_t> image = Pattern(record.capacity, 2);
            link.api.SetMemory(chip);
            PutImage(image); // fits exactly
            link.ClearLog();
            ui.Clear();
            (ops.*op.run)(nullptr);
            if (op.run == &ProgrammerOperations::ToolEraseClick) {
                // The erase sends page addresses below the capacity and no data chunk.
                EXPECT_TRUE(link.DataWrites().empty());
                ASSERT_EQ(ui.Texts("AddLogLine").size(), 1u);
                EXPECT_EQ(ui.Texts("AddLogLine")[0].substr(4), "Erase Complete!");
                EXPECT_EQ(Memory(), std::vector<uint8_t>(record.capacity, 0xFF));
                continue;
            }
            EXPECT_TRUE(link.api.Records().empty());
            EXPECT_EQ(ui.Texts("ShowError"), Names{Message(MsgBadChipRecord, 2)});
            EXPECT_EQ(ui.Count("AskYesNo"), 0u);
            EXPECT_EQ(ui.Count("AddLogLine"), 0u);
            EXPECT_EQ(ui.Count("Beep"), 0u);
            EXPECT_EQ(Memory(), chip);
            EXPECT_EQ(state.DataLength, static_cast<int32_t>(record.capacity));
            EXPECT_TRUE(std::equal(image.begin(), image.end(), state.ImageBuffer.get()));
        }
    }
}

TEST_F(OperationsTest, RecordsOfWholeChunksWriteVerifyAndReadByteExact) {
    const OddRecord records[] = {{"24 EEPROM 1024 / 8", Eeprom24, 1024, 8},
                                 {"25 EEPROM 128 / 64", Eeprom25, 128, 64},
                                 {"95 EEPROM 0x10080 / 128", Eeprom95, 0x10080, 128},
                                 {"24 EEPROM 64000 / 200", Eeprom24, 64000, 200},
                                 // whole chunks but not whole pages: the last page is cut
                                 {"24 EEPROM 128 / 48", Eeprom24, 128, 48}};
    for (const OddRecord& record : records) {
        SCOPED_TRACE(record.name);
        UseChip(record.family, record.capacity, record.pageSize, 5);
        const std::vector<uint8_t> image = Pattern(record.capacity, 3);
        PutImage(image);
        link.ClearLog();
        ui.Clear();
        ops.ToolAutoClick(nullptr);
        EXPECT_EQ(ui.Count("AskYesNo"), 0u) << "an image that fits exactly is not too large";
        ASSERT_EQ(ui.Texts("AddLogLine").size(), 1u);
        EXPECT_EQ(ui.Texts("AddLogLine")[0].substr(4), "AUTO Complete!");
        EXPECT_TRUE(ui.Texts("ShowError").empty());
        EXPECT_EQ(Memory(), image);
        int64_t written = 0;
        for (const emu_record& w : link.DataWrites()) written += w.length;
        EXPECT_EQ(written, record.capacity);

        std::fill_n(state.ImageBuffer.get(), kImageBufferSize, 0xFF);
        state.DataLength = 0;
        ui.Clear();
        ops.ToolReadClick(nullptr);
        EXPECT_EQ(state.DataLength, static_cast<int32_t>(record.capacity));
        EXPECT_TRUE(std::equal(image.begin(), image.end(), state.ImageBuffer.get()));
        EXPECT_EQ(state.ImageBuffer[record.capacity], 0xFF);
    }
}

TEST_F(OperationsTest, FailedReadLeavesAnEmptyBufferNotHalfAChip) {
    link.api.chip_memory()[0] = 0x42;
    state.DataLength = 77;
    link.api.add_fault(EMU_XFER_DATA_READ, 2, EMU_FAULT_SHORT, 100);
    ops.ToolReadClick(nullptr);
    EXPECT_EQ(ui.Texts("ShowError"), Names{"USB transfer failed."});
    EXPECT_EQ(state.DataLength, 0);
    EXPECT_EQ(state.ImageBuffer[0], 0xFF);
    EXPECT_EQ(ui.Count("AddLogLine"), 0u);
}

} // namespace
