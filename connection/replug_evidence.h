#pragma once
// Evidence that open handles died while the port names stayed: ports named by removal
// notifications since the last tick, and a send failing on handles that had worked.
#include <mutex>
#include <string>
#include <vector>

namespace connection {

class replug_evidence {
public:
    // From the MIDI layer's thread.
    void note_removed(const std::string& name);
    // The names noted since the last call, and no longer noted.
    std::vector<std::string> take_removed();

    void note_failed_handles() { m_handles_failed = true; }
    bool handles_failed() const { return m_handles_failed; }

    // The handles it speaks of are closed.
    void reset();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_removed; // guarded by m_mutex
    bool m_handles_failed = false;
};

} // namespace connection
