/*
 * Ties an outlet to its owner: registering yields the index under which send() hands lists to the
 * host.
 */
#include "c74/ports.h"

#include "kit/hosting.h"

namespace c74::min {

outlet_base::outlet_base(object_base* owner, std::string description)
    : m_owner{owner}
    , m_description{std::move(description)}
    , m_index{owner->add(this)} {}

void outlet_base::send(const atoms& values) const {
    if (values.empty()) return; // Min drops an empty list
    hosting::current().outlet(*m_owner, m_index, values);
}

} // namespace c74::min
