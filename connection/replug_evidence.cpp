#include "connection/replug_evidence.h"

#include <algorithm>
#include <utility>

namespace connection {

void replug_evidence::note_removed(const std::string& name) {
    std::lock_guard lock{m_mutex};
    if (std::find(m_removed.begin(), m_removed.end(), name) == m_removed.end()) m_removed.push_back(name);
}

std::vector<std::string> replug_evidence::take_removed() {
    std::lock_guard lock{m_mutex};
    return std::exchange(m_removed, {});
}

void replug_evidence::reset() {
    // The reconnection about to list the ports sees whatever was removed before this point.
    m_handles_failed = false;
    std::lock_guard lock{m_mutex};
    m_removed.clear();
}

} // namespace connection
