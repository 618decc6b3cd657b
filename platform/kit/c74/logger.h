/*
 * Streamed pieces collect in m_line until endl, whose own empty type selects the overload that
 * ends the line.
 */
#pragma once
// cout / cwarn / cerr of an object: text streamed in, one console line per endl.
#include "c74/host_services.h"

#include <sstream>

namespace c74::min {

struct endl_type {};
inline constexpr endl_type endl{};

class logger {
public:
    logger(const object_base* owner, line_kind kind)
        : m_owner{owner}
        , m_kind{kind} {}
    logger(const logger&) = delete;
    logger& operator=(const logger&) = delete;

    template <class T>
    logger& operator<<(const T& value) {
        m_line << value;
        return *this;
    }
    // For an atom this non-template overload wins over the equally exact template, so the text
    // comes from as_text() and atom needs no stream operator.
    logger& operator<<(const atom& value) {
        m_line << value.as_text();
        return *this;
    }
    logger& operator<<(const symbol& value) {
        m_line << value.str();
        return *this;
    }
    logger& operator<<(endl_type);

private:
    const object_base* m_owner;
    line_kind m_kind;
    std::ostringstream m_line;
};

} // namespace c74::min
