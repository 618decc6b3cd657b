/*
 * Sends the finished line to the host's console under the kind that matches the stream.
 */
#include "c74/logger.h"

#include "kit/hosting.h"

namespace c74::min {

logger& logger::operator<<(const logger_line_ending&) {
    const line_kind kind = m_target == type::message   ? line_kind::post
                           : m_target == type::warning ? line_kind::warning
                                                       : line_kind::error;
    hosting::current().console(*m_owner, kind, hosting::printf_without_arguments(m_line.str()));
    // Emptying the text leaves the stream's error flags as they are, so clear() resets those.
    m_line.str({});
    m_line.clear();
    return *this;
}

} // namespace c74::min
