#pragma once
// The simulator's shared state. The system and every observer, input and output it made hold it,
// so it lives as long as the last of them. One mutex guards it; it is never held while a callback
// or a listener runs, nor while the scheduler is asked for the time or given an event.
#include "sim/callback_gate.h"
#include "sim/display_emulator.h"
#include "sim/sim_system.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct port_state {
    port_setup setup;
    bool present = false;
    std::uint32_t epoch = 0; // advanced by each unplug: handles of an earlier epoch are dead
    std::vector<bytes> received;
    std::string open_fault, send_fault;
    std::optional<display_emulator> display;

    bool has_input() const { return setup.dir != direction::out; }
    bool has_output() const { return setup.dir != direction::in; }
    bool live(std::uint32_t e) const { return present && epoch == e; }
};

struct observer_core {
    midi::observer_configuration config;
    callback_gate gate;
    std::uint64_t session = 0;

    bool tracks(const port_setup& p) const {
        return p.hardware ? config.track_hardware : config.track_virtual;
    }
};

struct input_core {
    midi::input_configuration config;
    callback_gate gate;
};

struct open_output {
    const void* owner;
    std::size_t port;
    std::uint32_t epoch;
};

struct open_input {
    std::shared_ptr<input_core> core;
    std::size_t port;
    std::uint32_t epoch;
    std::uint64_t session;
};

enum class side { input, output };

struct system::impl : std::enable_shared_from_this<system::impl> {
    impl(rig r, scheduler s);

    // With the mutex held.
    // Every entry of that name, in rig order (ports may share a name); throws std::invalid_argument
    // when there is none.
    std::vector<std::size_t> named(std::string_view name) const;
    midi::port_information describe(std::size_t index) const;
    // The port a description names, checked for opening on one side; throws std::runtime_error.
    std::size_t resolve(const midi::port_information& port, side s) const;
    void check_listing() const;
    // Handles open on that side of a live port: an unplug leaves the old ones dead.
    int live_handles(std::size_t port, side s) const;
    // Where a port's device is heard: the port itself, or, for an output given as an entry of its
    // own, the inputs of that name.
    std::vector<std::size_t> answering_inputs(std::size_t port) const;
    std::function<void(const std::string&, const bytes&)> host_sent_listener() const;
    std::function<void(const std::string&, const bytes&)> port_sent_listener() const;

    // Without the mutex.
    double now() const { return clock.now ? clock.now() : 0; }
    // The port sends a message to the host after delay_ms (at once without a scheduler), provided the
    // port is still the one of that epoch by then.
    void send_later(double delay_ms, std::size_t port, std::uint32_t epoch, bytes message);
    void deliver(std::size_t port, std::uint32_t epoch, const bytes& message);

    mutable std::mutex mutex;
    const scheduler clock;
    std::vector<port_state> ports;
    std::string listing_fault;
    std::string observer_fault;
    std::vector<std::weak_ptr<observer_core>> observers; // those with hot-plug callbacks
    std::vector<open_input> inputs;
    std::vector<open_output> outputs;
    bool exclusive = false;
    system* owner = nullptr; // for its listeners; cleared when the system goes
};

} // namespace sim
