// A device port that failed to open at a connection (busy, held by another program) is tried
// again at later poll ticks, with back-off, until it opens. Its failure was reported once, by the
// connection; the tries that fail again say nothing. Once open it starts as any new device does.
#include "connection/port_entry.h"
#include "midi/port_listing.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

void norva::retry_failed_opens() {
    struct opened {
        int index;
        connection::failed_open ports;
        bool matched;
    };
    std::vector<opened> now_open;
    bool looked = false;
    // Listed once for all the tries of a tick. A port replugged while it waited keeps its name but
    // not its description, and a missed notification may leave no other trace of that.
    std::optional<midi::port_listing> ports_now;
    for (std::size_t i = 0; i < m_failed_opens.size();) {
        connection::failed_open& waiting = m_failed_opens[i];
        if (!waiting.backoff.tick()) {
            ++i;
            continue;
        }
        const bool matched = is_pellan(waiting.output.port_name);
        // Probing switched off since: a connection now would not open it either.
        if (!matched && !port_is_candidate(waiting.output)) {
            m_failed_opens.erase(m_failed_opens.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!std::exchange(looked, true)) ports_now = midi::list_ports_now();
        // The entry that failed, not its twin that a record holds.
        const midi::output_port* output =
            ports_now ? connection::find_entry(ports_now->outputs, waiting.output, held_outputs()) : nullptr;
        const midi::input_port* in_port =
            ports_now ? connection::find_entry(ports_now->inputs, waiting.input, held_inputs()) : nullptr;
        if (!output || !in_port) { // not listed just now: a change of the lists reconnects
            waiting.backoff.failed();
            ++i;
            continue;
        }
        waiting.output = *output;
        waiting.input = *in_port;
        try {
            const int index = append_device(waiting.output, waiting.input);
            now_open.push_back({index, std::move(waiting), matched});
            m_failed_opens.erase(m_failed_opens.begin() + static_cast<std::ptrdiff_t>(i));
        } catch (const std::exception&) {
            waiting.backoff.failed();
            ++i;
        }
    }
    if (now_open.empty()) return;

    // What the patch hears may make it reconnect: then these records are gone, and so is the rest.
    const std::uint32_t generation = m_generation;
    int probed = 0;
    bool connected = false;
    for (const auto& o : now_open) {
        if (m_generation != generation) return;
        start_device(o.index, o.ports.output, o.ports.input, o.matched);
        if (o.matched)
            connected = true;
        else
            ++probed;
    }
    if (m_generation != generation) return;
    post_probe_summary(probed);
    if (connected) status_output.send("pellan", 1);
    if (m_generation == generation) update_counts(false);
}

std::vector<midi::output_port> norva::held_outputs() const {
    std::vector<midi::output_port> held;
    for (const auto& d : m_devices)
        held.push_back(d->out_port);
    return held;
}

std::vector<midi::input_port> norva::held_inputs() const {
    std::vector<midi::input_port> held;
    for (const auto& d : m_devices)
        held.push_back(d->in_port);
    return held;
}

std::vector<std::string> norva::failed_open_lines() const {
    std::vector<std::string> lines;
    for (const auto& waiting : m_failed_opens)
        lines.push_back("  (not open) \"" + waiting.output.port_name + "\"  open failed — next try in " +
                        std::to_string(waiting.backoff.ticks_to_wait()) + " poll tick(s)");
    return lines;
}
