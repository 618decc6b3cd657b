// The connect handshake: host version, CONNECTED and the three titles, sent to a display twice
// after it identifies (200 ms, then 1300 ms later) and on demand.
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>

namespace {
constexpr std::int32_t bursts_per_identification = 2;
constexpr double first_burst_delay_ms = 200;
constexpr double next_burst_delay_ms = 1300;
} // namespace

void norva::schedule_connect_bursts(int device) {
    if (!valid_device(device)) return;
    m_devices[device]->connect_bursts = bursts_per_identification;
    if (std::find(m_connect_pending.begin(), m_connect_pending.end(), device) == m_connect_pending.end())
        m_connect_pending.push_back(device);
    // Counts from the latest reply.
    m_connect_timer.delay(first_burst_delay_ms);
}

void norva::do_connect_burst(int device) {
    if (!is_display(device)) return;
    vdev& d = *m_devices[device];
    const bool v2 = d.is_v2;
    // Numbered, so that the send step can tell which burst a lost frame belonged to.
    const std::uint32_t burst = ++d.bursts_queued;
    queue_to(device, build_legacy('d', m_host_version), display::never_coalesced, burst);
    queue_to(device, build_legacy('e', "CONNECTED"), display::never_coalesced, burst);
    queue_to(device, build_for(v2, 'a', m_prev_title), 'a', burst);
    queue_to(device, build_for(v2, 'b', m_cur_title), 'b', burst);
    queue_to(device, build_for(v2, 'c', m_next_title), 'c', burst);
    status_output.send("connected", device, symbol{d.name});
}

void norva::note_burst_outcome(const outmsg& m, bool sent) {
    vdev& d = *m_devices[m.device];
    if (!sent) {
        // The display may show neither CONNECTED nor the titles: it is owed the burst again.
        if (m.burst != 0) d.lost_burst = std::max(d.lost_burst, m.burst);
        return;
    }
    if (d.lost_burst == 0) return;
    // A newer burst is on its way out: its own frames decide.
    if (m.burst > d.lost_burst) {
        d.lost_burst = 0;
        return;
    }
    if (d.bursts_queued != d.lost_burst) return; // a newer burst waits its turn
    // Sends to it work again: the whole burst once more, reported as any burst is.
    d.lost_burst = 0;
    do_connect_burst(m.device);
}

void norva::reset_handshake() {
    m_connect_pending.clear();
}

void norva::connect_all() {
    for (int i = 0; valid_device(i); ++i)
        do_connect_burst(i);
}

void norva::connect_tick() {
    if (m_connect_pending.empty()) return;
    const std::vector<std::int32_t> due = std::move(m_connect_pending);
    m_connect_pending.clear();

    for (const std::int32_t device : due) {
        do_connect_burst(device);
        // A device that is gone or no longer a display still uses up its burst.
        if (!valid_device(device)) continue;
        std::int32_t& owed = m_devices[device]->connect_bursts;
        if (owed < 1) continue;
        if (owed-- > 1 &&
            std::find(m_connect_pending.begin(), m_connect_pending.end(), device) == m_connect_pending.end())
            m_connect_pending.push_back(device);
    }
    if (!m_connect_pending.empty()) m_connect_timer.delay(next_burst_delay_ms);
}
