// The probe the emulator's environment tests start with the variables of a case set: it
// reports what the link saw (PYROLAN_EMU_PROBE=link: the open, four command blocks, two reads)
// or the chip the emulator set up (=chip: its size and the first and the last byte of its
// memory) in one line "probe: ...". A program of its own, so that it is no test of the suite.
#include "link_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string LinkProbe() {
    TUsbBulk link(nullptr);
    std::string out =
        "open " + std::to_string(link.prog_open(kProgrammerVendorId, kProgrammerProductId));
    out += " |";
    for (int i = 0; i < 4; ++i) {
        Block block = Command(7);
        out += " " + std::to_string(link.USB_bulk_cmd(block.data(), 64, 0));
    }
    out += " |";
    for (int i = 0; i < 2; ++i) {
        Block reply{};
        out += " " + std::to_string(link.USB_bulk_read(reply.data(), 64));
    }
    link.USB_bulk_close();
    return out;
}

std::string ChipProbe() {
    EmulatorApi& emu = Emu();
    const uint32_t size = emu.chip_size();
    if (size == 0) return "size 0";
    char text[64];
    std::snprintf(text, sizeof text, "size %u first %02x last %02x", static_cast<unsigned>(size),
                  emu.chip_memory()[0], emu.chip_memory()[size - 1]);
    return text;
}

} // namespace

int main() {
    const char* probe = std::getenv("PYROLAN_EMU_PROBE");
    const std::string kind = probe == nullptr ? "link" : probe;
    std::printf("probe: %s\n", (kind == "chip" ? ChipProbe() : LinkProbe()).c_str());
    return 0;
}
