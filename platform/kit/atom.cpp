#include "c74/atom.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace c74::min {

std::int64_t atom::as_int() const {
    switch (type()) {
    case message_type::int_argument:
        return std::get<std::int64_t>(m_value);
    case message_type::float_argument: {
        const double v = std::get<double>(m_value);
        if (std::isnan(v)) return 0;
        if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(v);
    }
    case message_type::symbol_argument:
    case message_type::no_argument:
        return 0;
    }
    return 0;
}

double atom::as_float() const {
    switch (type()) {
    case message_type::int_argument:
        return static_cast<double>(std::get<std::int64_t>(m_value));
    case message_type::float_argument:
        return std::get<double>(m_value);
    case message_type::symbol_argument:
    case message_type::no_argument:
        return 0;
    }
    return 0;
}

std::string atom::as_text() const {
    switch (type()) {
    case message_type::int_argument:
        return std::to_string(std::get<std::int64_t>(m_value));
    case message_type::float_argument: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", std::get<double>(m_value));
        return buffer;
    }
    case message_type::symbol_argument:
        return std::get<symbol>(m_value).str();
    case message_type::no_argument:
        break;
    }
    return {};
}

symbol atom::as_symbol() const {
    return is_symbol() ? std::get<symbol>(m_value) : symbol{as_text()};
}

} // namespace c74::min
