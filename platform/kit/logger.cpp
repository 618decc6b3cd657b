#include "c74/logger.h"

namespace c74::min {

logger& logger::operator<<(endl_type) {
    hosting::current().console(*m_owner, m_kind, m_line.str());
    m_line.str({});
    m_line.clear();
    return *this;
}

} // namespace c74::min
