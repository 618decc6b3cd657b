/*
 * Plays the display's end of the MIDI connection: receive() sorts each message into transport
 * byte, identity request, V2 frame, flash or legacy frame. Frames pass accept_frame(), which
 * counts them or drops them while the display is busy, and show() then stores their text by prefix
 * letter. Time comes in as now_ms from the caller, so the class keeps no clock of its own.
 */
#include "sim/display_emulator.h"

#include <algorithm>

namespace sim {
namespace {

using byte_list = std::vector<std::uint8_t>;

constexpr std::uint8_t sysex_start = 0xF0, sysex_end = 0xF7;
constexpr std::uint8_t transport_start = 0xFA, transport_stop = 0xFC;
constexpr std::uint8_t v2_header[] = {0xF0, 0x00, 0x5A, 0x1E, 0x01};
const byte_list flash_frame = {0xF0, 0x66, 0xF7};

// Seven bytes are the five of the header, a prefix and the closing F7, so the packed text may be
// empty.
bool is_v2_frame(const byte_list& m) {
    return m.size() >= 7 && std::equal(std::begin(v2_header), std::end(v2_header), m.begin());
}

// F0 <prefix> 20 <text> F7, the prefix a printable letter or sign.
bool is_legacy_frame(const byte_list& m) {
    // The range shuts out the other forms: a V2 frame has 0x00 as its second byte and an identity
    // message 0x7E.
    return m.size() >= 4 && m[1] >= 0x21 && m[1] <= 0x7D && m[2] == 0x20;
}

// Undoes the 8-to-7 packing: a header byte whose bit k is the top bit of the k-th of up to seven
// data bytes that follow it.
std::string unpack7(byte_list::const_iterator first, byte_list::const_iterator last) {
    // For example 03 43 29 gives C3 A9, the UTF-8 bytes of é: bits 0 and 1 of the header restore
    // the top bits of both. A short last group is fine, and a header with no data after it adds
    // nothing.
    std::string text;
    while (first != last) {
        const std::uint8_t header = *first++;
        for (int k = 0; k < 7 && first != last; ++k, ++first) {
            const auto top = static_cast<std::uint8_t>(((header >> k) & 1) << 7);
            text.push_back(static_cast<char>((*first & 0x7F) | top));
        }
    }
    return text;
}

} // namespace

display_emulator::display_emulator(const device_setup& setup)
    : m_setup{setup}
    , m_firmware{parse_firmware(setup.firmware).value_or(firmware_version{})} {
    // The state keeps the firmware text as given, while both abilities come from the parsed
    // version; text that does not parse falls back to a default firmware_version without an error.
    m_state.code = setup.code;
    m_state.firmware = setup.firmware;
    m_state.v2 = takes_v2(m_firmware);
    m_state.fast_rx = has_fast_rx(m_firmware);
}

std::optional<byte_list> display_emulator::receive(const byte_list& m, double now_ms) {
    if (m_state.silent || m.empty()) return std::nullopt;
    if (m.size() == 1) {
        if (m[0] == transport_start) m_state.playing = true;
        if (m[0] == transport_stop) m_state.playing = false;
        return std::nullopt;
    }
    // Answered before any call to accept_frame(), so a busy display still replies and the request
    // is not counted.
    if (is_identity_request(m)) return identity_reply(static_cast<std::uint8_t>(m_setup.device_id));
    if (m.size() < 3 || m.front() != sysex_start || m.back() != sysex_end) return std::nullopt;

    if (is_v2_frame(m)) {
        // Without V2 support the frame is ignored before accept_frame() runs, so it counts neither
        // as decoded nor as dropped.
        if (!m_state.v2 || !accept_frame(now_ms)) return std::nullopt;
        show(m[5], unpack7(m.begin() + 6, m.end() - 1));
        // With render_ms at 200, a frame accepted at 1000 makes one at 1150 drop, while one at
        // 1200 passes. A dropped frame does not extend the wait.
        if (!m_state.fast_rx) m_busy_until = now_ms + render_ms;
    } else if (m == flash_frame) {
        if (accept_frame(now_ms)) ++m_state.flashes;
    } else if (is_legacy_frame(m)) {
        if (accept_frame(now_ms)) show(m[1], std::string(m.begin() + 3, m.end() - 1));
    }
    return std::nullopt;
}

bool display_emulator::accept_frame(double now_ms) {
    if (m_busy_until && now_ms < *m_busy_until) {
        ++m_state.dropped;
        return false;
    }
    ++m_state.frames;
    return true;
}

void display_emulator::show(std::uint8_t prefix, std::string text) {
    switch (prefix) {
    case 'a':
        m_state.prev_title = std::move(text);
        break;
    case 'b':
        m_state.cur_title = std::move(text);
        break;
    case 'c':
        m_state.next_title = std::move(text);
        break;
    case 'l':
        m_state.loop = std::move(text);
        break;
    case 't':
        m_state.tempo = std::move(text);
        break;
    case 'r':
        m_state.res = text == "1";
        break;
    case 'd':
        m_state.host_version = std::move(text);
        break;
    case 'e':
        m_state.connected = text == "CONNECTED";
        break;
    default:
        break; // other prefixes (f with text among them) show nothing of note
    }
}

bool display_emulator::is_identity_request(const byte_list& m) const {
    // 0x7F addresses every device; the reply carries the display's own id even then.
    return m.size() == 6 && m[0] == sysex_start && m[1] == 0x7E &&
           (m[2] == 0x7F || m[2] == m_setup.device_id) && m[3] == 0x06 && m[4] == 0x01 && m[5] == sysex_end;
}

byte_list display_emulator::identity_reply(std::uint8_t device_id) const {
    const auto b = [](int v) { return static_cast<std::uint8_t>(v); };
    // Only the second letter of the code is sent, 0x46 for KF. Parsed firmware parts stay within
    // 127, as SysEx data bytes must.
    return {0xF0,
            0x7E,
            device_id,
            0x06,
            0x02,
            0x00,
            0x5A,
            0x1E,
            0x4B,
            b(m_setup.code[1]),
            0x00,
            0x00,
            b(m_firmware.major),
            b(m_firmware.minor),
            b(m_firmware.patch),
            b(m_setup.build),
            b(m_setup.cjk_tier),
            0xF7};
}

byte_list display_emulator::reboot() {
    // clear_screen() keeps the silent flag, so this call is what ends the silence.
    revive();
    clear_screen();
    return identity_reply(0);
}

void display_emulator::power_on() {
    revive();
    clear_screen();
}

void display_emulator::clear_screen() {
    // The counters are history, not screen content: they survive restarts.
    auto kept = m_state;
    // What is not copied back below falls to its default, playing and connected included.
    m_state = display_state{};
    m_state.code = kept.code;
    m_state.firmware = kept.firmware;
    m_state.v2 = kept.v2;
    m_state.fast_rx = kept.fast_rx;
    m_state.silent = kept.silent;
    m_state.flashes = kept.flashes;
    m_state.frames = kept.frames;
    m_state.dropped = kept.dropped;
    m_busy_until.reset();
}

} // namespace sim
