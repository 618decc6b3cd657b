// Plain substring searches over lower-cased copies: a few ports per enumeration, never per message.
#include "connection/port_classification.h"

#include "source/projects/korvane.norva/korvane.norva.h"

#include <array>
#include <cctype>
#include <string>

namespace connection {
namespace {

// std::tolower is undefined for negative values, which non-ASCII bytes are where char is signed;
// hence the cast to unsigned char.
std::string lower(std::string_view text) {
    std::string l(text);
    for (char& c : l)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
}

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

// Punctuation and blanks vary between interface models and firmware ("PA-12", "Play AUDIO 12").
std::string letters_and_digits(std::string_view text) {
    std::string kept;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) kept += c;
    return kept;
}

bool names_maker_or_device(std::string_view name) {
    return is_pellan(name) || contains(lower(name), "korvane");
}

} // namespace

bool is_pellan(std::string_view name) {
    const std::string l = lower(name);
    // The blank in " fn" keeps it from matching inside a word, and a name that begins with "FN"
    // does not match either. So l must keep its blanks.
    constexpr std::array<std::string_view, 5> needles{"pellan", "norva", "zumi", "varnel", " fn"};
    for (const auto needle : needles)
        if (contains(l, needle)) return true;
    return false;
}

bool is_probe_candidate(std::string_view name) {
    // "PA-12" becomes "pa12" here, so the needles must hold only small letters and digits.
    const std::string n = letters_and_digits(lower(name));
    constexpr std::array<std::string_view, 4> anywhere{"playaudio", "iconnect", "pa12", "pa1u"};
    for (const auto needle : anywhere)
        if (contains(n, needle)) return true;
    // These two count only at the start of the name: "HST 1" passes, "Ghst" does not.
    return n.starts_with("hst") || n.starts_with("rpt");
}

bool port_is_candidate(bool probe_ports, const port_names& port) {
    if (!probe_ports) return false;
    return is_probe_candidate(port.port_name) || is_probe_candidate(port.model) ||
           is_probe_candidate(port.display);
}

bool port_is_direct_pellan(const port_names& port) {
    // Host ports are ruled out first, whatever the probing setting: model "PlayAUDIO12" is refused
    // even if the port name contains "Pellan".
    if (is_probe_candidate(port.port_name) || is_probe_candidate(port.model) ||
        is_probe_candidate(port.display))
        return false;
    if (names_maker_or_device(port.manufacturer)) return true;
    // Only the most specific name the layer gives is trusted; the port name alone gets no maker test.
    if (!port.model.empty()) return names_maker_or_device(port.model);
    // Reached only with an empty model: model "USB MIDI" with display "Pellan" has already given
    // false.
    if (!port.display.empty()) return names_maker_or_device(port.display);
    return is_pellan(port.port_name);
}

// The result holds views, so it must not outlive port. Values go in field order: device_name fills
// model.
port_names names_of(const midi::port_information& port) {
    return {port.port_name, port.device_name, port.display_name, port.manufacturer};
}

bool port_is_candidate(bool probe_ports, const midi::port_information& port) {
    return port_is_candidate(probe_ports, names_of(port));
}

bool port_is_direct_pellan(const midi::port_information& port) {
    return port_is_direct_pellan(names_of(port));
}

} // namespace connection

bool norva::is_pellan(std::string_view name) {
    return connection::is_pellan(name);
}

// The setting is read at each call, so retry_failed_opens notices when probing has been switched
// off.
bool norva::port_is_candidate(const midi::port_information& port) const {
    return connection::port_is_candidate(m_settings.probe_ports, port);
}
