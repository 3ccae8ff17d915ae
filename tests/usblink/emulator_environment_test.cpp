// The emulator's settings from the environment, which it reads once when it is loaded: each
// case starts the probe program (probe/) with the variables set, and the probe reports what the
// link saw (the open, four command blocks, two reads) or the chip the emulator set up.
#include "link_fixture.h"
#include "test_files.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct ProbeRun {
    std::string seen;  // the probe's line
    std::string notes; // the emulator's notes on standard error, one a line
};

// Runs the probe program with the variables set and the probe named in PYROLAN_EMU_PROBE
// (link or chip). A run that hangs is ended after a while and shows no probe line.
ProbeRun RunProbe(const std::string& variables, const std::string& probe = "link") {
    TempFolder folder;
    const std::string errors = folder.File("stderr");
    const std::string command = "timeout -k 5 30 env PYROLAN_EMU_PROBE=" + probe + " " + variables +
                                " '" + std::string(PYROLAN_EMULATOR_PROBE_PROGRAM) + "' 2>'" +
                                errors + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) return {"no child", ""};
    ProbeRun run{"no probe line", ""};
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        const std::string text(line);
        if (text.rfind("probe: ", 0) == 0) run.seen = text.substr(7, text.find('\n') - 7);
    }
    ::pclose(child);
    std::istringstream notes(ReadFileBytes(errors));
    for (std::string note; std::getline(notes, note);)
        if (note.rfind("usb emulator: ", 0) == 0) run.notes += note + "\n";
    return run;
}

} // namespace

TEST(EmulatorEnvironment, FaultsAndUnplugAsTheReadmeNamesThem) {
    const struct {
        const char* variables;
        const char* seen;
    } cases[] = {
        {"", "open 1 | 64 64 64 64 | 64 64"},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=1",
         "open 1 | 64 -5 64 64 | 64 64"},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=-1 "
         "PYROLAN_EMU_FAULT_PARAM=-32",
         "open 1 | -32 -32 -32 -32 | 64 64"},
        {"PYROLAN_EMU_FAULT=short PYROLAN_EMU_FAULT_ON=read PYROLAN_EMU_FAULT_AT=1 "
         "PYROLAN_EMU_FAULT_PARAM=10",
         "open 1 | 64 64 64 64 | 64 10"},
        {"PYROLAN_EMU_FAULT=timeout PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_PARAM=20",
         "open 1 | -110 64 64 64 | 64 64"},
        // Counted from the start: the open reads the two strings of the programmer.
        {"PYROLAN_EMU_UNPLUG_AFTER=4", "open 1 | 64 64 -19 -19 | -19 -19"},
        {"PYROLAN_EMU_UNPLUG_AFTER=0", "open 0 | -19 -19 -19 -19 | -19 -19"},
        // Values the emulator does not know are ignored (with a note on stderr).
        {"PYROLAN_EMU_FAULT=sometimes", "open 1 | 64 64 64 64 | 64 64"},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=elsewhere", "open 1 | 64 64 64 64 | 64 64"},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_AT=x", "open 1 | 64 64 64 64 | 64 64"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunProbe(c.variables).seen, c.seen) << c.variables;
}

// A value the emulator cannot use leaves its default in place and says so on standard error,
// naming the variable: an empty one, one that is not a number as the table of the emulator's
// README writes numbers (decimal, or hexadecimal after 0x), one outside its range, a chip image
// it cannot load. A fault with such a value, or values for a fault with none set, sets no
// fault. A case whose expected line starts with "open" runs the link probe, the others the chip
// probe.
TEST(EmulatorEnvironment, ValuesItCannotUseAreIgnoredWithANote) {
    TempFolder folder;
    const auto Path = [&folder](const char* name) { return folder.File(name); };
    WriteFileBytes(Path("small.bin"), std::string(16, '\x5a'));
    WriteFileBytes(Path("fits.bin"), std::string(256, '\x5a'));
    WriteFileBytes(Path("over.bin"), std::string(257, '\x5a'));
    std::filesystem::create_directory(Path("folder.bin"));
    // Names that are no regular file: a FIFO would wait for a writer that never comes, a device
    // like /dev/zero never ends.
    ASSERT_EQ(::mkfifo(Path("fifo.bin").c_str(), 0600), 0);
    std::filesystem::create_symlink(Path("fifo.bin"), Path("fifo-link.bin"));
    std::filesystem::create_symlink("/dev/null", Path("null-link.bin"));
    std::filesystem::create_symlink(Path("fits.bin"), Path("fits-link.bin"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket.bin");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path) << socketPath;
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const struct {
        std::string variables;
        const char* seen;
        const char* note; // the variable a note names; nullptr: no note
    } cases[] = {
        {"", "size 65536 first ff last ff", nullptr},
        {"PYROLAN_EMU_CHIP_SIZE=256 PYROLAN_EMU_IMAGE=" + Path("small.bin"),
         "size 256 first 5a last ff", nullptr},
        {"PYROLAN_EMU_CHIP_SIZE=0x100 PYROLAN_EMU_IMAGE=" + Path("fits.bin"),
         "size 256 first 5a last 5a", nullptr},
        {"PYROLAN_EMU_CHIP_SIZE=256 PYROLAN_EMU_IMAGE=" + Path("over.bin"),
         "size 256 first ff last ff", "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("missing.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("folder.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("fifo.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("fifo-link.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=/dev/zero", "size 65536 first ff last ff", "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("null-link.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_IMAGE=" + Path("socket.bin"), "size 65536 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_CHIP_SIZE=256 PYROLAN_EMU_IMAGE=" + Path("fits-link.bin"),
         "size 256 first 5a last 5a", nullptr},
        {"PYROLAN_EMU_CHIP_SIZE=0x4000000", "size 67108864 first ff last ff", nullptr},
        {"PYROLAN_EMU_CHIP_SIZE=0x4000001", "size 65536 first ff last ff",
         "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_CHIP_SIZE=-1", "size 65536 first ff last ff", "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_CHIP_SIZE=1M", "size 65536 first ff last ff", "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_FAMILY=5", "size 65536 first ff last ff", "PYROLAN_EMU_FAMILY="},
        {"PYROLAN_EMU_PAGE_SIZE=0", "size 65536 first ff last ff", "PYROLAN_EMU_PAGE_SIZE="},
        {"PYROLAN_EMU_JEDEC=1000000", "size 65536 first ff last ff", "PYROLAN_EMU_JEDEC="},
        {"PYROLAN_EMU_VARIANT=2", "size 65536 first ff last ff", "PYROLAN_EMU_VARIANT="},
        {"PYROLAN_EMU_NO_PROGRAMMER=yes", "size 65536 first ff last ff",
         "PYROLAN_EMU_NO_PROGRAMMER="},
        {"PYROLAN_EMU_NO_PROGRAMMER=2", "open 1 | 64 64 64 64 | 64 64",
         "PYROLAN_EMU_NO_PROGRAMMER="},
        {"PYROLAN_EMU_UNPLUG_AFTER=-2", "size 65536 first ff last ff", "PYROLAN_EMU_UNPLUG_AFTER="},
        {"PYROLAN_EMU_UNPLUG_AFTER=2147483648", "size 65536 first ff last ff",
         "PYROLAN_EMU_UNPLUG_AFTER="},
        // Set but empty.
        {"PYROLAN_EMU_CHIP_SIZE=", "size 65536 first ff last ff", "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_CHIP_SIZE=256 PYROLAN_EMU_IMAGE=", "size 256 first ff last ff",
         "PYROLAN_EMU_IMAGE="},
        {"PYROLAN_EMU_NO_PROGRAMMER=", "size 65536 first ff last ff", "PYROLAN_EMU_NO_PROGRAMMER="},
        {"PYROLAN_EMU_UNPLUG_AFTER=", "size 65536 first ff last ff", "PYROLAN_EMU_UNPLUG_AFTER="},
        // A leading 0 is a decimal digit, not a sign of octal; blanks, a wrapped negative and
        // numbers far too large are not read as some other number.
        {"PYROLAN_EMU_CHIP_SIZE=0256", "size 256 first ff last ff", nullptr},
        {"PYROLAN_EMU_NO_PROGRAMMER=1", "open 0 | -19 -19 -19 -19 | -19 -19", nullptr},
        {"PYROLAN_EMU_NO_PROGRAMMER=01", "open 0 | -19 -19 -19 -19 | -19 -19", nullptr},
        {"PYROLAN_EMU_NO_PROGRAMMER=0x1", "open 0 | -19 -19 -19 -19 | -19 -19", nullptr},
        {"PYROLAN_EMU_NO_PROGRAMMER=0x0", "open 1 | 64 64 64 64 | 64 64", nullptr},
        {"PYROLAN_EMU_VARIANT=0x1", "size 65536 first ff last ff", nullptr},
        {"'PYROLAN_EMU_CHIP_SIZE= 256'", "size 65536 first ff last ff", "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_CHIP_SIZE=-18446744073709551360", "size 65536 first ff last ff",
         "PYROLAN_EMU_CHIP_SIZE="},
        {"PYROLAN_EMU_CHIP_SIZE=0x10000000000000100", "size 65536 first ff last ff",
         "PYROLAN_EMU_CHIP_SIZE="},
        // The fault's own values, each with its range: the transfer it falls on from -1 (every
        // one) up; for an error a negative result or 0 (-5), for a short transfer the bytes it
        // moves and for a time-out the milliseconds, 0 or more.
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=0x1",
         "open 1 | 64 -5 64 64 | 64 64", nullptr},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_PARAM=0",
         "open 1 | -5 64 64 64 | 64 64", nullptr},
        {"PYROLAN_EMU_FAULT=short PYROLAN_EMU_FAULT_ON=read PYROLAN_EMU_FAULT_AT=1 "
         "PYROLAN_EMU_FAULT_PARAM=0",
         "open 1 | 64 64 64 64 | 64 0", nullptr},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=2147483647",
         "open 1 | 64 64 64 64 | 64 64", nullptr},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=-2",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_AT="},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=2147483648",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_AT="},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=1x",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_AT="},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=", "open 1 | 64 64 64 64 | 64 64",
         "PYROLAN_EMU_FAULT_ON="},
        {"PYROLAN_EMU_FAULT=error PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_PARAM=5",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_PARAM="},
        {"PYROLAN_EMU_FAULT=short PYROLAN_EMU_FAULT_ON=read PYROLAN_EMU_FAULT_PARAM=-3",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_PARAM="},
        {"PYROLAN_EMU_FAULT=timeout PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_PARAM=-20",
         "open 1 | 64 64 64 64 | 64 64", "PYROLAN_EMU_FAULT_PARAM="},
        {"PYROLAN_EMU_FAULT= PYROLAN_EMU_FAULT_ON=command", "open 1 | 64 64 64 64 | 64 64",
         "PYROLAN_EMU_FAULT="},
        {"PYROLAN_EMU_FAULT_ON=command PYROLAN_EMU_FAULT_AT=1", "open 1 | 64 64 64 64 | 64 64",
         "PYROLAN_EMU_FAULT_AT="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variables);
        const ProbeRun run =
            RunProbe(c.variables, std::string(c.seen).rfind("open", 0) == 0 ? "link" : "chip");
        EXPECT_EQ(run.seen, c.seen);
        if (c.note == nullptr) {
            EXPECT_EQ(run.notes, "");
        } else {
            EXPECT_NE(run.notes.find(std::string("usb emulator: ") + c.note), std::string::npos)
                << run.notes;
            EXPECT_NE(run.notes.find("ignored"), std::string::npos) << run.notes;
        }
    }
    ::close(listener);
    // The programmer stays for values that were ignored: the link still opens.
    EXPECT_EQ(RunProbe("PYROLAN_EMU_VARIANT=2 PYROLAN_EMU_NO_PROGRAMMER=yes "
                       "PYROLAN_EMU_UNPLUG_AFTER=-2")
                  .seen,
              "open 1 | 64 64 64 64 | 64 64");
}
