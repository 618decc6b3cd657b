/*
 * Formats events as text lines and prints them under one lock. The formatting functions keep no
 * state; printer adds the time stamps and does the writing.
 */
#include "apps/norva-host/output.h"

#include "platform/runtime/message_line.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace norva_host {

std::string timestamp(double ms) {
    char text[64];
    // 1500 gives "@1500 ". Larger or fractional values take the path below, where 12.25 is first
    // written as 12.250.
    if (std::floor(ms) == ms && std::fabs(ms) < 1e15) {
        std::snprintf(text, sizeof text, "@%.0f ", ms);
        return text;
    }
    std::snprintf(text, sizeof text, "@%.3f", ms);
    std::string stamp = text;
    // The zeros end at the decimal point at the latest, so those of the whole part stay: 99.9999
    // rounds to 100.000 and becomes 100.
    while (stamp.back() == '0')
        stamp.pop_back();
    if (stamp.back() == '.') stamp.pop_back();
    return stamp + ' ';
}

std::string outlet_line(std::size_t outlet, const c74::min::atoms& values) {
    auto text = "outlet " + std::to_string(outlet) + ":";
    if (!values.empty()) text += ' ' + runtime::format_atoms(values);
    return text;
}

std::string console_line(c74::min::line_kind kind, const std::string& text) {
    switch (kind) {
    case c74::min::line_kind::post:
        return "post: " + text;
    case c74::min::line_kind::warning:
        return "warning: " + text;
    case c74::min::line_kind::error:
        return "error: " + text;
    }
    return "post: " + text;
}

std::string midi_line(bool to_port, const std::string& port, std::span<const std::uint8_t> bytes) {
    auto text = std::string{to_port ? "midi> " : "midi< "} + port + ":";
    if (!bytes.empty()) text += ' ' + hex(bytes);
    return text;
}

void printer::line(const std::string& text) {
    // Taken before the clock is read, so stamps are read in the order the lines come out.
    std::lock_guard lock{m_mutex};
    if (m_clock) m_out << timestamp(m_clock());
    m_out << text << '\n';
    m_out.flush();
}

void printer::block(const std::string& text) {
    std::lock_guard lock{m_mutex};
    // Read once for the whole block, so its lines carry the same time even if the clock moves
    // meanwhile.
    const auto stamp = m_clock ? timestamp(m_clock()) : std::string{};
    std::istringstream lines{text};
    for (std::string l; std::getline(lines, l);)
        m_out << stamp << l << '\n';
    m_out.flush();
}

} // namespace norva_host
