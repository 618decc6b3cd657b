#pragma once
// A device port pair whose open failed (busy, held by another program) is tried again at later poll
// ticks, backing off: after 1 tick, then 2, 4 and 8, then every 16 ticks until it opens. Its ports
// are the entries the last connection listed, looked up afresh at each try (a twin of the same
// name is another device); a change of the lists reconnects everything, which makes a fresh list
// of failures.
#include "midi/ports.h"

#include <algorithm>
#include <cstdint>

namespace connection {

class open_backoff {
public:
    static constexpr std::int32_t longest_wait_ticks = 16;

    // One poll tick has passed: is a try due?
    bool tick() { return --m_wait <= 0; }
    // The try failed: wait twice as long as last time, at most the longest wait.
    void failed() {
        m_interval = std::min(m_interval * 2, longest_wait_ticks);
        m_wait = m_interval;
    }
    std::int32_t ticks_to_wait() const { return m_wait; }

private:
    std::int32_t m_interval = 1;
    std::int32_t m_wait = 1;
};

struct failed_open {
    midi::output_port output;
    midi::input_port input;
    open_backoff backoff;
};

} // namespace connection
