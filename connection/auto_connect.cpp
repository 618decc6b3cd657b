// The connect command: rebuild the device list from the ports listed right now, pairing each
// output of the maker's devices (or a factory-named host port) with the input of the same name.
#include "connection/identity_request.h"
#include "connection/port_classification.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

void norva::connect_command() {
    forget_send_gap();           // the devices it reopens are asked at once
    m_connection_failed = false; // asked for: a failure now is news
    auto_connect();
    start_monitoring();
    // The lists just recorded were not acted on: forgotten, the tick's comparison connects again.
    if (m_connection_failed) m_port_snapshot.clear();
}

void norva::auto_connect() {
    try {
        close_all();
        // The patch hears each device as it opens and may connect again from there: that inner
        // connection then owns the device list, and this one stops.
        const std::uint32_t generation = m_generation;

        // A throwaway observer without callbacks: the persistent one serves hot-plug only.
        std::vector<midi::input_port> inputs;
        std::vector<midi::output_port> outputs;
        {
            const midi::observer listing;
            inputs = listing.get_input_ports();
            outputs = listing.get_output_ports();
        }

        std::vector<std::pair<std::string, std::size_t>> input_candidates;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (is_pellan(inputs[i].port_name) || port_is_candidate(inputs[i]))
                input_candidates.emplace_back(inputs[i].port_name, i);

        int connected = 0;
        int probed = 0;
        for (const auto& output : outputs) {
            const std::string& name = output.port_name;
            const bool matched = is_pellan(name);
            if (!matched && !port_is_candidate(output)) continue;

            // Exact bytes only: pairing an output with some other input would cross-wire devices.
            auto partner = input_candidates.begin();
            while (partner != input_candidates.end() && partner->first != name)
                ++partner;
            if (partner == input_candidates.end()) {
                cout << "auto-connect: output " << quoted(name)
                     << " matched but no INPUT with the same name is available — skipping (refusing to "
                        "cross-wire)"
                     << endl;
                continue;
            }
            const midi::input_port& partner_in = inputs[partner->second];
            input_candidates.erase(partner); // each input serves one output

            const int index = open_device(output, partner_in);
            if (index < 0) {
                // open_device has reported it; later ticks try again.
                m_failed_opens.push_back({output, partner_in, {}});
                continue;
            }
            start_device(index, output, partner_in, matched);
            if (m_generation != generation) return;
            ++(matched ? connected : probed);
        }

        m_connection_failed = false;
        post_probe_summary(probed);
        status_output.send("pellan", connected > 0 ? 1 : 0);
        update_counts(false);
    } catch (const std::exception& e) {
        // Failed as a whole (the MIDI service restarting, say): the lists recorded before speak of
        // a connection that is gone, so the tick's next look at the ports finds a change and tries
        // again. A try that fails again says nothing: the line of the first one stands.
        m_port_snapshot.clear();
        if (!std::exchange(m_connection_failed, true)) cerr << "auto_connect failed: " << e.what() << endl;
    }
}

void norva::start_device(int index, const midi::output_port& output, const midi::input_port& partner_in,
                         bool matched) {
    const std::string& name = output.port_name;
    const bool direct =
        connection::port_is_direct_pellan(output) && connection::port_is_direct_pellan(partner_in);
    m_devices[index]->hosted = !direct;

    if (matched) {
        cout << "auto-connect: [" << index << "] out " << quoted(name) << " <-> in "
             << quoted(partner_in.port_name) << " — identity request sent"
             << (direct ? " (direct USB: hot-plug via CoreMIDI, heartbeat off)"
                        : " (hosted port: liveness heartbeat on)")
             << endl;
        status_output.send("auto", index, symbol(name));
    } else {
        const std::string model_part = output.device_name.empty() ? "" : " [" + output.device_name + "]";
        cout << "auto-connect: [" << index << "] probing candidate " << quoted(name) << model_part
             << " (factory-named host port) — identity request sent" << endl;
    }
    queue_to(index, connection::identity_request, display::never_coalesced);
}

void norva::post_probe_summary(int probed) {
    if (probed > 0)
        cout << "auto-connect: " << probed
             << " factory-named host port(s) opened as probe candidates — Pellans behind them will "
                "identify within one probe cycle"
             << endl;
}

void norva::scan_devices() {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i)
        queue_to(i, connection::identity_request, display::never_coalesced);
}
