// The programmer pulled out during an operation, at its first transfer, a middle one and the
// last one of its own: no operation reports success, the controls come back, no handle stays
// open, and the buffer never holds half a chip.
#include "device_test.h"

#include <algorithm>

namespace {

using Operation = void (ProgrammerOperations::*)(TObject*);

constexpr uint32_t kSize = 0x1000;

// What the chip in the socket holds before the operation: what it needs to succeed.
enum class Socket { Image, Other, Blank };

class UnplugTest : public DeviceTest {
protected:
    // The buffer holds kSize bytes of image; the chip holds what the case gives.
    void Prepare(Socket socket) {
        link.api.reset();
        link.OneProgrammer(0);
        UseChip(Flash25, kSize, 256, 5);
        link.api.set_busy_polls(1);
        for (uint32_t i = 0; i < kSize; ++i) {
            state.ImageBuffer[i] = static_cast<uint8_t>(i * 7 + 1);
            if (socket != Socket::Blank)
                link.api.chip_memory()[i] =
                    static_cast<uint8_t>(socket == Socket::Image ? i * 7 + 1 : i * 3);
        }
        state.DataLength = static_cast<int32_t>(kSize);
        ui.Clear();
    }
    bool BufferIsImage() const {
        for (uint32_t i = 0; i < kSize; ++i)
            if (state.ImageBuffer[i] != static_cast<uint8_t>(i * 7 + 1)) return false;
        return state.DataLength == static_cast<int32_t>(kSize);
    }
    bool BufferIsEmpty() const {
        return state.DataLength == 0 &&
               std::all_of(state.ImageBuffer.get(), state.ImageBuffer.get() + kSize,
                           [](uint8_t b) { return b == 0xFF; });
    }
};

TEST_F(UnplugTest, NoOperationCompletesWithoutItsProgrammer) {
    const struct {
        const char* name;
        Operation run;
        Socket socket;
        bool reads; // a read may leave the buffer empty, but never half filled
    } cases[] = {{"Read", &ProgrammerOperations::ToolReadClick, Socket::Other, true},
                 {"Erase", &ProgrammerOperations::ToolEraseClick, Socket::Image, false},
                 {"Write", &ProgrammerOperations::ToolWriteClick, Socket::Blank, false},
                 {"Verify", &ProgrammerOperations::ToolVerifyClick, Socket::Image, false},
                 {"Blank", &ProgrammerOperations::ToolBankClick, Socket::Blank, false},
                 {"Auto", &ProgrammerOperations::ToolAutoClick, Socket::Other, false}};
    for (const auto& c : cases) {
        // Plugged in throughout, the operation succeeds: one line in the log.
        Prepare(c.socket);
        (ops.*c.run)(nullptr);
        ASSERT_EQ(ui.Count("AddLogLine"), 1u) << c.name;
        // The session's end command follows the log line; the operation's own transfers end
        // before it.
        const long own = link.api.transfer_count() - 1;
        for (const long at : {0L, own / 2, own - 1}) {
            SCOPED_TRACE(std::string(c.name) + " unplugged after " + std::to_string(at) + " of " +
                         std::to_string(own) + " transfers");
            Prepare(c.socket);
            link.api.unplug_after(0, static_cast<int>(at));
            (ops.*c.run)(nullptr);
            EXPECT_EQ(ui.Count("AddLogLine"), 0u);
            EXPECT_FALSE(ui.Texts("ShowError").empty()) << "the failure is shown";
            EXPECT_TRUE(ui.ControlsEnabled());
            EXPECT_EQ(link.api.open_handle_count(), 0);
            EXPECT_TRUE(BufferIsImage() || (c.reads && BufferIsEmpty()));
        }
        // Gone only at the end command, the programmer has done all the work: the line stays.
        Prepare(c.socket);
        link.api.unplug_after(0, static_cast<int>(own));
        (ops.*c.run)(nullptr);
        EXPECT_EQ(ui.Count("AddLogLine"), 1u) << c.name << ": " << own << " transfers of its own";
        EXPECT_TRUE(ui.ControlsEnabled()) << c.name;
    }
}

} // namespace
