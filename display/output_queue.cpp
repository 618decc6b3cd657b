// One queue for every device, released one message per send-timer run with a gap after each.
#include "connection/identity_request.h"
#include "display/pacing.h"
#include "host/clock.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <algorithm>
#include <exception>

void norva::queue_to(std::int32_t device, const std::vector<std::uint8_t>& bytes, char kind,
                     std::uint32_t burst) {
    if (!valid_device(device) || bytes.empty()) return;
    // A newer title, loop or tempo text replaces one still waiting for the same display and slot.
    vdev& d = *m_devices[device];
    if (kind != display::never_coalesced)
        m_outq.erase_waiting(device, kind, [&d](const outmsg& m) {
            if (m.bytes == connection::identity_request) --d.requests_waiting;
        });
    m_outq.push_back(outmsg{device, bytes, kind, burst});
    if (bytes == connection::identity_request) ++d.requests_waiting;
    if (m_send_armed) return; // the running cycle reaches it
    m_send_armed = true;
    // An idle queue still owes the display the gap of the last message it sent.
    m_send_timer.delay(std::max(0.0, m_send_quiet_at - ::host::now_ms()));
}

void norva::reset_output_queue() {
    // A send-timer run still scheduled finds the queue empty; the quiet time still holds.
    m_outq.clear();
    m_send_armed = false;
}

void norva::forget_send_gap() {
    m_send_quiet_at = 0;
    m_last_sent.reset();
}

void norva::send_step() {
    if (m_outq.empty()) {
        m_send_armed = false;
        return;
    }
    const outmsg m = m_outq.pop_front();

    std::optional<devices::firmware_version> firmware;
    if (valid_device(m.device)) {
        vdev& d = *m_devices[m.device];
        firmware = d.firmware();
        // From now on the device has been asked, whether or not the send works.
        if (m.bytes == connection::identity_request) note_request_sent(d);
        if (d.out) {
            bool sent = false;
            try {
                d.out->send_message(m.bytes.data(), m.bytes.size());
                sent = true;
                note_send_through(m.device);
            } catch (const std::exception& e) {
                // One line per failing device, not one per frame.
                if (note_send_failure(m.device)) cerr << "send failed: " << e.what() << endl;
            }
            note_burst_outcome(m, sent);
        }
    }

    const double now = ::host::now_ms();
    m_last_sent = display::paced(m.bytes, firmware);
    m_last_sent_at = now;
    const std::int32_t gap = display::gap_after(*m_last_sent, pacing_in_force());
    m_send_quiet_at = now + gap;
    if (m_outq.empty()) {
        m_send_armed = false;
        return;
    }
    m_send_timer.delay(static_cast<double>(gap));
}

void norva::pacing_changed() {
    if (!m_last_sent) return;
    // The gap under way follows the settings now in force, but only ever gets shorter: a raised
    // pace takes effect from the next message.
    const double due = m_last_sent_at + display::gap_after(*m_last_sent, pacing_in_force());
    if (due >= m_send_quiet_at) return;
    m_send_quiet_at = due;
    if (m_send_armed) m_send_timer.delay(std::max(0.0, due - ::host::now_ms()));
}

display::pacing_settings norva::pacing_in_force() const {
    display::pacing_settings in_force;
    in_force.pace = m_settings.pace;
    in_force.pace_cjk = m_settings.pace_cjk;
    in_force.pace_cjk_fast = m_settings.pace_cjk_fast;
    in_force.pace_byte = m_settings.pace_byte;
    in_force.fastrx_fw = m_fastrx_fw;
    return in_force;
}
