#pragma once
// A display behind a simulated port: answers Identity Requests, announces itself after a reboot,
// decodes the frames it receives into what it shows, and keeps a render model: on the old receive
// path a V2 frame keeps it busy rendering, and frames arriving meanwhile are lost.
#include "sim/display_state.h"
#include "sim/firmware.h"
#include "sim/rig.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

class display_emulator {
public:
    static constexpr double render_ms = 200; // old receive path, after each V2 frame

    explicit display_emulator(const device_setup& setup);

    // What the display does with one message from the host; returns its answer, if any.
    std::optional<std::vector<std::uint8_t>> receive(const std::vector<std::uint8_t>& message, double now_ms);
    // Restarts: a silenced display comes back, the screen clears, and it announces itself.
    std::vector<std::uint8_t> reboot();
    // Power arrives with a plug: like a restart, but nobody is listening for an announcement yet.
    void power_on();
    void silence() { m_state.silent = true; }
    void revive() { m_state.silent = false; }

    const display_state& state() const { return m_state; }
    double reply_ms() const { return m_setup.reply_ms; }

private:
    std::vector<std::uint8_t> identity_reply(std::uint8_t device_id) const;
    bool is_identity_request(const std::vector<std::uint8_t>& message) const;
    // A frame that counts for the render model; false when the display was busy and lost it.
    bool accept_frame(double now_ms);
    void show(std::uint8_t prefix, std::string text);
    void clear_screen();

    device_setup m_setup;
    firmware_version m_firmware;
    display_state m_state;
    std::optional<double> m_busy_until;
};

} // namespace sim
