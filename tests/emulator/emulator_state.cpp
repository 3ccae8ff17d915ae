#include "emulator_state.h"

#include "usb_bulk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace emu {

Emulator& State() {
    static Emulator s;
    return s;
}

Emulator::Emulator() {
    Reset();
    ApplyEnvironment();
}

void Emulator::Reset() {
    for (usb_dev_handle* h : handles) delete h;
    handles.clear();
    badHandles = 0;
    devices.clear();
    nodes.clear();
    buses.clear();
    listed = false;
    busNext.clear();
    chip = Chip{};
    chip.memory.assign(0x10000, 0xFF);
    faults.clear();
    transfers = 0;
    recording = true;
    recordLimit = 200000;
    ring.clear();
    recordTotal = 0;
    AddProgrammer(*this, 0);
}

namespace {

// What a variable gave: nothing (it is not set), a value to use, or a value the emulator cannot
// use, which is ignored with a note.
enum class EnvGiven { Unset, Used, Ignored };

void Note(const char* name, const char* value, const std::string& why) {
    std::fprintf(stderr, "usb emulator: %s=%s %s; ignored\n", name, value, why.c_str());
}

// The variable's value in `value`; a set but empty one is noted and ignored.
EnvGiven EnvText(const char* name, const char*& value) {
    value = std::getenv(name);
    if (value == nullptr) return EnvGiven::Unset;
    if (*value == '\0') {
        Note(name, value, "is empty");
        return EnvGiven::Ignored;
    }
    return EnvGiven::Used;
}

// A whole number as the variables write them: decimal, or hexadecimal after 0x (hexadecimal
// only: with or without the 0x), after a minus for a negative one. Nothing else: no blanks, no
// plus, no octal for a leading 0. A number too large for 64 bits comes back as the largest,
// which is outside every range.
std::optional<int64_t> ParseNumber(const char* v, bool hexadecimal) {
    const bool negative = *v == '-';
    if (negative) ++v;
    int base = hexadecimal ? 16 : 10;
    if (v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        base = 16;
        v += 2;
    }
    if (*v == '\0') return std::nullopt;
    int64_t n = 0;
    for (; *v != '\0'; ++v) {
        const char c = *v;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : base;
        if (digit >= base) return std::nullopt;
        n = n > (INT64_MAX - digit) / base ? INT64_MAX : n * base + digit;
    }
    return negative ? -n : n;
}

// A number within lo..hi from the variable.
EnvGiven EnvNumber(const char* name, int64_t& out, int64_t lo, int64_t hi,
                   bool hexadecimal = false) {
    const char* v = nullptr;
    const EnvGiven given = EnvText(name, v);
    if (given != EnvGiven::Used) return given;
    const std::optional<int64_t> n = ParseNumber(v, hexadecimal);
    if (!n) {
        Note(name, v, hexadecimal ? "is not a hexadecimal number" : "is not a number");
        return EnvGiven::Ignored;
    }
    if (*n < lo || *n > hi) {
        char range[64];
        std::snprintf(range, sizeof range, hexadecimal ? "%llX..%llX" : "%lld..%lld",
                      static_cast<long long>(lo), static_cast<long long>(hi));
        Note(name, v, std::string("is not within ") + range);
        return EnvGiven::Ignored;
    }
    out = *n;
    return EnvGiven::Used;
}

// PYROLAN_EMU_IMAGE into the chip's memory from address 0. A file that does not fit is
// ignored as a whole: a chip holding the image's first part only would pass for the image.
// Only a regular file (or a link to one) is opened: opening a FIFO waits for a writer, a device
// may act on being opened, and one like /dev/zero reads for ever. The open does not wait
// either, should the name come to stand for a FIFO after the check; the file is then read as
// usual.
void LoadImageEnvironment(Chip& chip) {
    const char* path = nullptr;
    if (EnvText("PYROLAN_EMU_IMAGE", path) != EnvGiven::Used) return;
    struct stat st {};
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        Note("PYROLAN_EMU_IMAGE", path, "is not a regular file");
        return;
    }
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        Note("PYROLAN_EMU_IMAGE", path, "cannot be read");
        if (fd >= 0) ::close(fd);
        return;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (size > chip.memory.size()) {
        std::fprintf(stderr,
                     "usb emulator: PYROLAN_EMU_IMAGE=%s holds %llu bytes, more than the chip's "
                     "%zu (PYROLAN_EMU_CHIP_SIZE); ignored\n",
                     path, static_cast<unsigned long long>(size), chip.memory.size());
        ::close(fd);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) {
        Note("PYROLAN_EMU_IMAGE", path, "cannot be read");
        return;
    }
    std::copy(bytes.begin(), bytes.end(), chip.memory.begin());
}

// The named value's index in names (which holds count entries).
EnvGiven EnvChoice(const char* name, const char* const* names, int count, int& out) {
    const char* v = nullptr;
    const EnvGiven given = EnvText(name, v);
    if (given != EnvGiven::Used) return given;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(v, names[i]) == 0) {
            out = i;
            return EnvGiven::Used;
        }
    Note(name, v, "is not one of the names listed");
    return EnvGiven::Ignored;
}

// PYROLAN_EMU_FAULT and its companions: one fault, as a test would add it with emu_add_fault.
// A fault with a value the emulator cannot use is not set at all: a fault on transfers, or of
// a kind, the user did not mean is no help.
void ApplyFaultEnvironment(Emulator& s) {
    static const char* const kinds[] = {"error", "short", "timeout"};
    // In the order of the EMU_XFER_ classes.
    static const char* const classes[] = {"any",        "command",   "data-out", "read",
                                          "reply-read", "data-read", "control"};
    static const char* const companions[] = {"PYROLAN_EMU_FAULT_ON", "PYROLAN_EMU_FAULT_AT",
                                             "PYROLAN_EMU_FAULT_PARAM"};
    int kind = 0;
    if (EnvChoice("PYROLAN_EMU_FAULT", kinds, 3, kind) != EnvGiven::Used) {
        for (const char* name : companions)
            if (const char* v = std::getenv(name))
                Note(name, v, "belongs to a PYROLAN_EMU_FAULT, and none is set");
        return;
    }
    int xfer = EMU_XFER_ANY;
    int64_t nth = 0, param = 0;
    // Every value is looked at, so that each one the emulator cannot use gets its note.
    // The transfer counted from 0, or -1 for every one; for an error the negative result it
    // returns (0: -EIO), for a short transfer the bytes it moves, for a time-out the
    // milliseconds it waits.
    const bool error = kind == EMU_FAULT_ERROR - 1;
    const bool usable[] = {
        EnvChoice(companions[0], classes, 7, xfer) != EnvGiven::Ignored,
        EnvNumber(companions[1], nth, -1, INT32_MAX) != EnvGiven::Ignored,
        EnvNumber(companions[2], param, error ? INT32_MIN : 0, error ? 0 : INT32_MAX) !=
            EnvGiven::Ignored,
    };
    if (std::find(std::begin(usable), std::end(usable), false) != std::end(usable)) {
        Note("PYROLAN_EMU_FAULT", kinds[kind], "comes with a value the emulator cannot use");
        return;
    }
    s.faults.push_back(
        Fault{xfer, static_cast<int>(nth), EMU_FAULT_ERROR + kind, static_cast<int>(param)});
}

} // namespace

void Emulator::ApplyEnvironment() {
    int64_t n = 0;
    const auto use = [&n](const char* name, int64_t lo, int64_t hi, bool hexadecimal = false) {
        return EnvNumber(name, n, lo, hi, hexadecimal) == EnvGiven::Used;
    };
    if (use("PYROLAN_EMU_VARIANT", 0, 1)) {
        devices.clear();
        AddProgrammer(*this, static_cast<int>(n));
    }
    if (use("PYROLAN_EMU_NO_PROGRAMMER", 0, 1) && n == 1) devices.clear();
    uint32_t size = static_cast<uint32_t>(chip.memory.size());
    int family = chip.family;
    int page = chip.pageSize;
    uint32_t jedec = chip.jedec;
    if (use("PYROLAN_EMU_CHIP_SIZE", 0, 0x4000000)) size = static_cast<uint32_t>(n);
    if (use("PYROLAN_EMU_FAMILY", 0, 4)) family = static_cast<int>(n);
    if (use("PYROLAN_EMU_PAGE_SIZE", 1, 65536)) page = static_cast<int>(n);
    if (use("PYROLAN_EMU_JEDEC", 0, 0xFFFFFF, true)) jedec = static_cast<uint32_t>(n);
    SetChip(*this, family, size, page, jedec);
    if (use("PYROLAN_EMU_QUERY", 0, 255)) chip.queryKind = static_cast<int>(n);
    if (use("PYROLAN_EMU_BUSY_POLLS", 0, 100000)) chip.busyPolls = static_cast<int>(n);
    LoadImageEnvironment(chip);
    ApplyFaultEnvironment(*this);
    if (use("PYROLAN_EMU_UNPLUG_AFTER", 0, INT32_MAX))
        for (Device& d : devices) UnplugAfter(*this, d, static_cast<int>(n));
}

void UnplugAfter(Emulator& s, Device& d, int transfers) {
    if (transfers < 0) {
        d.unplugAt = -1;
    } else if (transfers == 0) {
        d.plugged = false;
        d.claimed = -1;
        d.unplugAt = -1;
    } else {
        d.unplugAt = s.transfers + transfers;
    }
}

emu_record NewRecord(int kind, int device) {
    emu_record r{};
    r.kind = kind;
    r.device = device;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    r.time_ns = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return r;
}

int AddDevice(Emulator& s, int vendorId, int productId, const char* manufacturer,
              const char* product) {
    Device d;
    d.vendorId = vendorId;
    d.productId = productId;
    d.hasManufacturer = manufacturer != nullptr;
    d.hasProduct = product != nullptr;
    if (manufacturer != nullptr) d.manufacturer = manufacturer;
    if (product != nullptr) d.product = product;
    d.variant = d.hasProduct && d.product == kProductStringLittleEndian ? 1 : 0;
    s.devices.push_back(std::move(d));
    return static_cast<int>(s.devices.size()) - 1;
}

int AddProgrammer(Emulator& s, int variant) {
    return AddDevice(s, kProgrammerVendorId, kProgrammerProductId, kProgrammerVendorString,
                     variant == 1 ? kProductStringLittleEndian : kProductStringBigEndian);
}

void SetChip(Emulator& s, int family, uint32_t size, int pageSize, uint32_t jedec) {
    Chip& c = s.chip;
    c.family = family;
    c.memory.assign(size, 0xFF);
    c.memory.shrink_to_fit();
    c.pageSize = pageSize > 0 ? pageSize : 1;
    c.jedec = jedec & 0xFFFFFF;
    c.busyLeft = 0;
    c.address = 0;
    c.fourByte = false;
    c.replyQueued = false;
}

void Record(emu_record r, const void* data, int bytes) {
    Emulator& s = State();
    if (!s.recording || s.recordLimit == 0) return;
    r.data_length = 0;
    if (data != nullptr && bytes > 0) {
        r.data_length = bytes < 64 ? bytes : 64;
        std::memcpy(r.data, data, static_cast<size_t>(r.data_length));
    }
    if (s.ring.size() < s.recordLimit)
        s.ring.push_back(r);
    else
        s.ring[static_cast<size_t>(s.recordTotal) % s.recordLimit] = r;
    ++s.recordTotal;
}

void BuildBusList() {
    Emulator& s = State();
    s.nodes.clear();
    s.buses.clear();
    s.listed = true;
    std::map<int, usb_bus*> byNumber;
    for (size_t i = 0; i < s.devices.size(); ++i) {
        const Device& d = s.devices[i];
        if (!d.plugged) continue;
        usb_bus*& bus = byNumber[d.bus];
        if (bus == nullptr) {
            s.buses.push_back(std::make_unique<usb_bus>());
            bus = s.buses.back().get();
            *bus = usb_bus{};
            std::snprintf(bus->dirname, sizeof bus->dirname, "%03d", d.bus);
            bus->location = static_cast<uint32_t>(d.bus);
        }
        auto node = std::make_unique<DeviceNode>();
        DeviceNode& n = *node;
        n.index = static_cast<int>(i);
        const bool little = d.variant == 1;
        const uint8_t eps[3] = {static_cast<uint8_t>(little ? 0x85 : 0x82),
                                static_cast<uint8_t>(little ? 0x05 : 0x01),
                                static_cast<uint8_t>(little ? 0x04 : 0x02)};
        for (int e = 0; e < 3; ++e) {
            n.endpoints[e].bLength = 7;
            n.endpoints[e].bDescriptorType = 5;
            n.endpoints[e].bEndpointAddress = eps[e];
            n.endpoints[e].bmAttributes = 2; // bulk
            n.endpoints[e].wMaxPacketSize = 64;
        }
        // Every entry of an array is the same; an array whose count promises nothing is empty
        // (new T[0] is a real, zero-byte block) unless a stale entry is asked for.
        const auto entries = [&d](int count) {
            return static_cast<size_t>(count > 0 ? count : d.staleEntry ? 1 : 0);
        };
        const size_t alts = entries(d.altsettingCount);
        n.alts.reset(new usb_interface_descriptor[alts]());
        for (size_t a = 0; a < alts; ++a) {
            usb_interface_descriptor& alt = n.alts[a];
            alt.bLength = 9;
            alt.bDescriptorType = 4;
            alt.bInterfaceNumber = static_cast<uint8_t>(d.interfaceNumber);
            alt.bAlternateSetting = static_cast<uint8_t>(a);
            alt.bNumEndpoints = 3;
            alt.bInterfaceClass = 0xFF;
            alt.endpoint = n.endpoints.data();
        }
        const size_t interfaces = entries(d.interfaceCount);
        n.interfaces.reset(new usb_interface[interfaces]());
        for (size_t k = 0; k < interfaces; ++k) {
            n.interfaces[k].altsetting = n.alts.get();
            n.interfaces[k].num_altsetting = d.altsettingCount;
        }
        const size_t configs = entries(d.configCount);
        n.configs.reset(new usb_config_descriptor[configs]());
        for (size_t c = 0; c < configs; ++c) {
            usb_config_descriptor& config = n.configs[c];
            config.bLength = 9;
            config.bDescriptorType = 2;
            config.wTotalLength = 9 + 9 + 3 * 7;
            config.bNumInterfaces = static_cast<uint8_t>(d.interfaceCount);
            config.bConfigurationValue = static_cast<uint8_t>(c + 1);
            config.bmAttributes = 0x80;
            config.MaxPower = 50;
            config.interface = n.interfaces.get();
        }
        const std::vector<unsigned char> desc = DeviceDescriptor(d);
        std::memcpy(&n.dev.descriptor, desc.data(), sizeof n.dev.descriptor);
        n.dev.config = d.noConfig ? nullptr : n.configs.get();
        n.dev.bus = bus;
        n.dev.devnum = static_cast<uint8_t>(i + 2);
        std::snprintf(n.dev.filename, sizeof n.dev.filename, "%03d", static_cast<int>(i + 2));
        // Append to the bus's device list, keeping the order of addition.
        usb_device** tail = &bus->devices;
        usb_device* prev = nullptr;
        while (*tail != nullptr) {
            prev = *tail;
            tail = &(*tail)->next;
        }
        n.dev.prev = prev;
        *tail = &n.dev;
        s.nodes.push_back(std::move(node));
    }
    usb_bus* prev = nullptr;
    for (auto& [number, bus] : byNumber) {
        bus->prev = prev;
        if (prev != nullptr) prev->next = bus;
        prev = bus;
    }
    // The links a test bent, so that a list loops back into itself.
    for (const auto& node : s.nodes) {
        const int next = s.devices[static_cast<size_t>(node->index)].nextDevice;
        for (const auto& target : s.nodes)
            if (target->index == next) node->dev.next = &target->dev;
    }
    for (const auto& [number, next] : s.busNext) {
        const auto from = byNumber.find(number);
        const auto to = byNumber.find(next);
        if (from != byNumber.end() && to != byNumber.end()) from->second->next = to->second;
    }
    // The list head is the lowest bus number; keep it first in `buses` for usb_get_busses.
    if (!byNumber.empty()) {
        usb_bus* head = byNumber.begin()->second;
        for (auto& b : s.buses)
            if (b.get() == head) std::swap(b, s.buses.front());
    }
}

namespace {

// UTF-8 to UTF-16 code units; a malformed byte becomes U+FFFD.
std::vector<uint16_t> Utf16(const std::string& text) {
    std::vector<uint16_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint32_t c = p[i];
        const int extra = c < 0x80             ? 0
                          : (c & 0xE0) == 0xC0 ? 1
                          : (c & 0xF0) == 0xE0 ? 2
                          : (c & 0xF8) == 0xF0 ? 3
                                               : -1;
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) ok = (p[i + static_cast<size_t>(k)] & 0xC0) == 0x80;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (extra > 0) {
            c &= 0x3Fu >> extra;
            for (int k = 1; k <= extra; ++k) c = (c << 6) | (p[i + static_cast<size_t>(k)] & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(c));
        }
    }
    return out;
}

} // namespace

bool StringDescriptor(const Device& d, int index, std::vector<unsigned char>& out) {
    if (auto raw = d.rawStrings.find(index); raw != d.rawStrings.end()) {
        out = raw->second;
        return true;
    }
    if (index == 0) {
        out = {4, 3, 0x09, 0x04};
        return true;
    }
    const std::string* text = nullptr;
    if (index == 1 && d.hasManufacturer) text = &d.manufacturer;
    if (index == 2 && d.hasProduct) text = &d.product;
    if (text == nullptr) return false;
    std::vector<uint16_t> units = Utf16(*text);
    if (units.size() > 126) units.resize(126); // the length byte holds at most 254
    out.assign(2 + 2 * units.size(), 0);
    out[0] = static_cast<unsigned char>(out.size());
    out[1] = 3;
    for (size_t i = 0; i < units.size(); ++i) {
        out[2 + 2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
        out[3 + 2 * i] = static_cast<unsigned char>(units[i] >> 8);
    }
    return true;
}

std::vector<unsigned char> DeviceDescriptor(const Device& d) {
    return {18,
            1,
            0x00,
            0x02, // USB 2.0
            0,
            0,
            0,
            64,
            static_cast<unsigned char>(d.vendorId & 0xFF),
            static_cast<unsigned char>((d.vendorId >> 8) & 0xFF),
            static_cast<unsigned char>(d.productId & 0xFF),
            static_cast<unsigned char>((d.productId >> 8) & 0xFF),
            0x00,
            0x01,
            static_cast<unsigned char>(d.hasManufacturer ? 1 : 0),
            static_cast<unsigned char>(d.hasProduct ? 2 : 0),
            0,
            static_cast<unsigned char>(d.configCount)};
}

} // namespace emu
