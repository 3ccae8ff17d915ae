/*
 * Holds the program's shared state (the image buffer, the USB link, the chip table and the
 * selection) and loads the chip database from the program's path with the extension .Dat.
 * SelectedChip and ChipSelected check the selection against the listed records. ReadChipDatabase
 * fills the table, and LoadChipDatabase reports its result, then selects the saved list positions.
 */
#include "programmer_state.h"

#include "exceptions.h"
#include "message_table.h"
#include "plain_file.h"
#include "sysutils.h"
#include "usb_bulk.h"
#include "window_services.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

ProgrammerState::ProgrammerState(TComponent* linkOwner)
    : ImageBuffer(new uint8_t[kImageBufferSize]) {
    std::memset(ImageBuffer.get(), 0xFF, kImageBufferSize);
    UsbLink = new TUsbBulk(linkOwner);
    // With an owner, the owner holds the link; without one, ownedLink_ takes it, so the link is
    // released with this state.
    if (!linkOwner) ownedLink_.reset(UsbLink);
}

ProgrammerState::~ProgrammerState() = default;

const ChipRecord& ProgrammerState::SelectedChip() const {
    // With no chip chosen, the caller gets a record of zeros, whose empty name makes it an end
    // record. Being static, it outlives the call.
    static const ChipRecord noChip{};
    return ChipSelected() ? ChipTable[static_cast<size_t>(ChipIndex)] : noChip;
}

bool ProgrammerState::ChipSelected() const {
    // An index at or past the first end record selects nothing, even when that slot holds a name.
    return ChipIndex >= 0 && ChipIndex < ListedChipCount(ChipTable);
}

std::string NextLogPrefix(ProgrammerState& state) {
    // The counter grows after use: at 7 this gives "007:" and leaves 8.
    return Format("%03d:", state.LogCounter++);
}

std::string ChipDatabasePath() {
    return ChangeFileExt(ApplicationExeName(), ".Dat");
}

ChipDatabaseRead ReadChipDatabase(ChipTableArray& table) {
    // Any size is accepted here: the read below takes at most the table's slots.
    TPlainFile file(ChipDatabasePath(), std::numeric_limits<int64_t>::max());
    switch (file.GetStatus()) {
    case TPlainFile::Status::Missing:
        return ChipDatabaseRead::Missing;
    case TPlainFile::Status::NotRegular:
        // A folder, a pipe or a device under the database's name holds no records.
        return ChipDatabaseRead::Damaged;
    case TPlainFile::Status::CannotOpen:
    case TPlainFile::Status::TooLarge:
        file.CheckOpen();
        break;
    case TPlainFile::Status::Opened:
        break;
    }
    const int64_t size = file.GetSize();
    // For example, 136 bytes give 2 records, while 137 bytes count as Damaged and leave the table
    // untouched.
    if (size % static_cast<int64_t>(kChipRecordSize) != 0) return ChipDatabaseRead::Damaged;
    // A file of more than 1000 records gives its first 1000; the table is never written
    // past its slots.
    const int64_t records = std::min<int64_t>(size / kChipRecordSize, kChipTableSlots);
    std::vector<uint8_t> bytes(static_cast<size_t>(records) * kChipRecordSize);
    file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Slots from records onward keep whatever they held before, since only the read records are
    // written.
    for (int64_t i = 0; i < records; ++i)
        table[static_cast<size_t>(i)] =
            ChipRecordFromBytes(bytes.data() + i * static_cast<int64_t>(kChipRecordSize));
    return ChipDatabaseRead::Loaded;
}

bool LoadChipDatabase(ProgrammerState& state, WindowServices& services) {
    switch (ReadChipDatabase(state.ChipTable)) {
    case ChipDatabaseRead::Missing:
        return true;
    case ChipDatabaseRead::Damaged:
        services.ShowMessage(Message(MsgDatabaseDamaged, state.Language));
        return false;
    case ChipDatabaseRead::Loaded:
        break;
    }
    // Only a loaded file selects the saved positions; a missing file keeps the table as it was and
    // still returns true.
    services.SelectChip(state.KindIndex, state.MakerIndex, state.ModelIndex);
    return true;
}
