#pragma once
// The simulated MIDI system: the hardware that CI, the demo and users without hardware plug in.
// It implements the MIDI layer's backend, keeps every port of a rig with the device behind it, and
// records, per port, every message the host sent there.
//
// Thread-safety: every member may be called from any thread. No callback (an input's on_message, an
// observer's hot-plug callback, a listener) is ever called with the simulator's own lock held.
#include "midi/backend.h"
#include "sim/display_state.h"
#include "sim/rig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// How the simulator meets time: devices answer "after" some milliseconds. Without a scheduler
// everything happens at once on the calling thread and the clock reads 0.
struct scheduler {
    std::function<double()> now;
    std::function<void(double delay_ms, std::function<void()> event)> after;
};

using bytes = std::vector<std::uint8_t>;

// True on a thread while the simulator runs an input's callback for one message: the stretch a
// MIDI library's thread runs for each message it delivers, which tests hold to allocating nothing.
bool delivering();

class system final : public midi::backend::system {
public:
    explicit system(rig r, scheduler s = {});
    ~system() override;

    // midi::backend::system
    std::string name() const override { return "sim"; }
    std::unique_ptr<midi::backend::observer_api> make_observer(midi::observer_configuration config) override;
    std::unique_ptr<midi::backend::midi_in_api> make_input(midi::input_configuration config) override;
    std::unique_ptr<midi::backend::midi_out_api> make_output(midi::output_configuration config) override;

    // Host directives. A name that no rig port has throws std::invalid_argument; a name that several
    // entries share acts on each of them.
    void plug(std::string_view port);   // the port appears; observers with callbacks are told
    void unplug(std::string_view port); // the port disappears; open handles on it go dead
    // The same, with no observer told: a backend that missed the notification.
    void plug_unannounced(std::string_view port);
    void unplug_unannounced(std::string_view port);
    // One entry of a shared name (0 the first in rig order), announced: one of two identical devices.
    void plug_entry(std::string_view port, std::size_t nth);
    void unplug_entry(std::string_view port, std::size_t nth);
    void silence(std::string_view port); // the device stops answering; the port stays
    void revive(std::string_view port);
    void reboot(std::string_view port); // the device restarts and sends its boot announcement
    // The port sends these bytes to the host (to every input open on it), device or not.
    void send_from_port(std::string_view port, bytes message);

    // Faults: an empty text clears the fault.
    void fail_open(std::string_view port, std::string text); // opening either side throws
    void fail_send(std::string_view port, std::string text); // sending to the port throws
    void fail_listing(std::string text);                     // observers throw while listing
    void fail_observer(std::string text); // making an observer throws; those made before still list

    // Inspection.
    std::vector<bytes> received(std::string_view port) const; // every message the host sent there
    void clear_received();
    std::optional<display_state> display(std::string_view port) const; // the first of that name
    int open_handles() const; // inputs and outputs currently open, all ports
    // Per entry of that name, in rig order: the live handles open on it; the display behind each.
    std::vector<int> open_handles(std::string_view port) const;
    std::vector<display_state> displays(std::string_view port) const;
    std::vector<std::string> port_names() const; // once each, in rig order

    // Listeners (norva-host prints them as "midi>" and "midi<" lines).
    std::function<void(const std::string& port, const bytes&)> on_host_sent;
    std::function<void(const std::string& port, const bytes&)> on_port_sent;

    // Every emulated display drawn as a small box of text.
    std::string draw_displays() const;

    struct impl;

private:
    void plug_ports(std::string_view port, bool announce, std::optional<std::size_t> nth = {});
    void unplug_ports(std::string_view port, bool announce, std::optional<std::size_t> nth = {});

    std::shared_ptr<impl> m_impl;
};

} // namespace sim
