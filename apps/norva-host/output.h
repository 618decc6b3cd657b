#pragma once
// What norva-host prints: one event per line on standard output.
#include "kit/hosting.h"
#include "sim/hex.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <span>
#include <string>

namespace norva_host {

using sim::hex;

// "@1500 " or "@12.25 ": whole milliseconds as integers, others with up to three decimals.
std::string timestamp(double ms);

std::string outlet_line(std::size_t outlet, const c74::min::atoms& values);  // "outlet 1: identity 0 KF"
std::string console_line(c74::min::line_kind kind, const std::string& text); // "warning: ..."
// "midi> PORT: HEX" for what the host sent to a port, "midi< PORT: HEX" for what a port sent.
std::string midi_line(bool to_port, const std::string& port, std::span<const std::uint8_t> bytes);

// Serialises lines from every thread that prints (the real clock prints from several), and
// flushes each so that a reader of the pipe sees events as they happen.
class printer {
public:
    // With a clock, each line starts with its timestamp.
    explicit printer(std::ostream& out, std::function<double()> clock = {})
        : m_out{out}
        , m_clock{std::move(clock)} {}

    void line(const std::string& text);
    // Several lines (a drawing) printed together, each stamped alike.
    void block(const std::string& text);

private:
    std::mutex m_mutex;
    std::ostream& m_out;
    std::function<double()> m_clock;
};

} // namespace norva_host
