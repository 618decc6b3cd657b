// Plug-and-play: hot-plug notifications and periodic sweeps reconnect when the port names change;
// a heartbeat demotes hosted devices that stop answering. All three ride on one poll timer.
#include "connection/identity_request.h"
#include "host/clock.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <exception>
#include <string>
#include <utility>

namespace {

// Without a persistent observer no notification can come, so sweep more often.
constexpr std::int32_t sweep_limit_without_observer = 10;
// The heartbeat runs on every fifth tick.
constexpr std::int32_t ticks_per_heartbeat = 5;

// A request counts as unanswered once it has been out for a whole heartbeat period. One sent just
// after the heartbeat that queued it is due at the next one: half a tick absorbs the scheduler's
// lateness in between.
bool out_a_whole_heartbeat(double sent_at, double now, std::int32_t poll_ms) {
    const double period = static_cast<double>(ticks_per_heartbeat) * poll_ms;
    return now - sent_at >= period - poll_ms / 2.0;
}

} // namespace

void norva::start_monitoring() {
    m_port_snapshot = snapshot();
    // A timer already running keeps its cadence; repeated connect commands start it only once.
    if (m_polling || m_settings.poll <= 0) return;
    m_polling = true;
    arm_poll_tick();
}

void norva::arm_poll_tick() {
    m_poll_due_at = ::host::now_ms() + m_settings.poll;
    m_poll_timer.delay(m_settings.poll);
}

void norva::poll_changed() {
    // A shorter interval than the time left takes over from now; a longer or equal one keeps the
    // running cadence, and 0 or less still stops polling at the armed tick.
    if (!m_polling || m_settings.poll <= 0) return;
    if (m_settings.poll < m_poll_due_at - ::host::now_ms()) arm_poll_tick();
}

void norva::ensure_observer() {
    if (m_observer) return;
    // The callbacks run on a MIDI-layer thread, so they only raise the flag the next tick reads.
    auto mark_dirty = [dirty = &m_ports_dirty](const auto&) { dirty->store(true); };
    // A removal also leaves its name: a port back under the same name before the tick has new handles.
    auto mark_removed = [this](const auto& port) {
        note_removed_port(port.port_name);
        note_aux_removed(port.port_name);
        m_ports_dirty.store(true);
    };
    midi::observer_configuration config;
    config.input_added = mark_dirty;
    config.input_removed = mark_removed;
    config.output_added = mark_dirty;
    config.output_removed = mark_removed;
    m_observer = std::make_unique<midi::observer>(std::move(config));
}

std::string norva::snapshot() {
    // Port names only: a change in any other port text is not a change of hardware.
    std::string text;
    try {
        ensure_observer();
        for (const auto& port : m_observer->get_input_ports())
            text += port.port_name + '\n';
        text += '|';
        for (const auto& port : m_observer->get_output_ports())
            text += port.port_name + '\n';
    } catch (const std::exception& e) {
        cerr << "poll enum failed: " << e.what() << endl;
    }
    return text;
}

void norva::poll_tick() {
    if (m_settings.poll <= 0) {
        m_polling = false; // stays off until the next connect command
        return;
    }
    try {
        const bool dirty = m_ports_dirty.exchange(false);
        const std::int32_t limit = m_observer ? m_settings.sweep_ticks : sweep_limit_without_observer;
        bool compare = dirty;
        if (!dirty && limit > 0 && ++m_sweep_count >= limit) compare = true;
        bool reconnect = false;
        if (compare) {
            m_sweep_count = 0;
            std::string listed = snapshot();
            if (listed != m_port_snapshot) {
                m_port_snapshot = std::move(listed);
                reconnect = true;
            }
        }
        // Same names, dead handles: a replug between two ticks. Removals always come with dirty.
        if (!reconnect && (m_replug.handles_failed() || dirty)) {
            reconnect = handles_gone();
            // Later looks compare with the ports this reconnection finds: a port away just now
            // must count as a change when it is back.
            if (reconnect) m_port_snapshot = snapshot();
        }
        if (reconnect) auto_connect();
        if (!reconnect) retry_failed_opens(); // a reconnection has just tried every port
        heal_aux(compare);

        const std::int32_t old = m_heartbeat_count;
        m_heartbeat_count = old + 1;
        if (old >= ticks_per_heartbeat - 1) {
            m_heartbeat_count = 0;
            liveness_probe();
        }
    } catch (const std::exception& e) {
        // Reported, and the timer keeps running: a tick that stopped here would leave polling
        // marked on with nothing left to restart it.
        cerr << "poll failed: " << e.what() << endl;
    }
    arm_poll_tick();
}

void norva::liveness_probe() {
    // By index, and the record is not touched after update_counts: the patch hears the counts and
    // may reconnect in response.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_devices.size()); ++i) {
        vdev& d = *m_devices[i];
        // An identified direct device is watched by hot-plug: its port goes when it goes.
        if (!d.hosted && !m_settings.probe_direct && !d.code.empty()) continue;
        // Its last request still waits in the output queue: the device has not been asked yet.
        // Requests that others queued (scan, raw SysEx) neither hold it back nor answer for it.
        if (d.probe_place > 0) continue;

        if (!d.code.empty() && d.probe_outstanding) {
            // Sent, but not long enough ago to call it missed: its answer may still come.
            if (!out_a_whole_heartbeat(d.request_sent_at, ::host::now_ms(), m_settings.poll)) continue;
            const std::int32_t old = d.missed_probes;
            d.missed_probes = old + 1;
            if (old > 0) {
                cout << "liveness: [" << i << "] \"" << d.name << "\" (" << d.code
                     << ") stopped answering — demoted (device unplugged behind a PA12 host port?)" << endl;
                d.code.clear();
                d.fw_major = d.fw_minor = d.fw_patch = -1;
                d.cjk_tier = -1;
                d.is_v2 = false;
                d.missed_probes = 0;
                d.probe_outstanding = false;
                update_counts(false);
                continue; // nothing more for it at this heartbeat
            }
        }
        d.probe_outstanding = true;
        queue_to(i, connection::identity_request, display::never_coalesced);
        d.probe_place = d.requests_waiting; // behind those already waiting
    }
}

void norva::note_request_sent(vdev& d) {
    // Requests to one device are never coalesced, so they leave in the order they were queued.
    --d.requests_waiting;
    if (d.probe_place > 0 && --d.probe_place == 0) d.request_sent_at = ::host::now_ms();
}
