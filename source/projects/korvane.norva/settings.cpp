// Setters of the attributes, and the messages that change the object's settings.
#include "connection/identity_request.h"
#include "host/setting_number.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

// One "%d" of sscanf, saturating instead of overflowing: blanks, a sign, then digits.
bool read_version_number(const char*& p, std::int32_t& out) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // from_chars takes a '-' but not a '+'; either way a digit must follow the sign.
    const char* number = *p == '+' ? p + 1 : p;
    const char* digits = *number == '-' && number == p ? number + 1 : number;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(number, number + std::strlen(number), value);
    if (error == std::errc::result_out_of_range)
        value =
            *number == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    out = host::saturate_int32(value);
    p = end;
    return true;
}

// An exponent where a version part ends: a float's "%g" text such as 1e+20 is not the version
// "1" it would otherwise read as.
bool exponent_at(const char* p) {
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    if (*p == '+' || *p == '-') ++p;
    return std::isdigit(static_cast<unsigned char>(*p));
}

// Read as "%d.%d.%d" would: the parts not read stay 0, and a leading number is required.
std::optional<std::array<std::int32_t, 3>> read_version(const std::string& text) {
    const char* p = text.c_str();
    std::array<std::int32_t, 3> version{0, 0, 0};
    if (!read_version_number(p, version[0])) return std::nullopt;
    if (*p == '.' && read_version_number(++p, version[1]) && *p == '.') read_version_number(++p, version[2]);
    if (exponent_at(p)) return std::nullopt;
    return version;
}

constexpr std::int64_t long_gap_ms = 60000;

// The gap one pacing setting makes by itself after the shortest message it paces: pace_byte is
// tenths of a ms per byte, counted over an Identity Request; the others are ms.
std::int64_t pacing_gap_alone(const std::string& name, std::int32_t value) {
    if (name == "pace_byte")
        return static_cast<std::int64_t>(connection::identity_request.size()) * value / 10;
    return value;
}

std::string version_text(const std::array<std::int32_t, 3>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

} // namespace

std::optional<std::int32_t> norva::setting_value(const std::string& name, std::int32_t current,
                                                 const atoms& args) {
    if (args.empty()) return std::nullopt; // a bare attribute message changes nothing
    const auto v = host::setting_number(args[0]);
    if (!v) cerr << name << " " << atom_str(args[0]) << " is not a number — keeping " << current << endl;
    return v;
}

// Each setter keeps what it approves in m_settings, under the work lock it runs in, and returns
// it for Min to store in the attribute.
atoms norva::int_setting(const attribute<int>& setting, std::int32_t& approved, const atoms& args) {
    approved = setting_value(setting.name(), approved, args).value_or(approved);
    return {approved};
}

// A pacing setting applies to the gap under way. A huge value is kept as given (saturated), but
// said: a typo such as pace 60000 would otherwise hold every display without a word.
atoms norva::pace_setting(const attribute<int>& setting, std::int32_t& approved, const atoms& args) {
    const auto given = setting_value(setting.name(), approved, args);
    if (!given) return {approved};
    approved = *given;
    if (pacing_gap_alone(setting.name(), approved) >= long_gap_ms)
        cwarn << setting.name() << " " << approved
              << " makes a gap of a minute or more after a message: nothing else is sent meanwhile" << endl;
    if (m_constructed) pacing_changed();
    return {approved};
}

atoms norva::bool_setting(const attribute<bool>& setting, bool& approved, const atoms& args) {
    if (const auto v = setting_value(setting.name(), approved ? 1 : 0, args)) approved = *v != 0;
    return {approved};
}

atoms norva::poll_setting(const atoms& args) {
    const auto given = setting_value("poll", m_settings.poll, args);
    if (!given) return {m_settings.poll};
    std::int32_t v = *given;
    if (v >= 1 && v <= 99) {
        cwarn << "poll " << v << " looks like a boolean — poll is an interval in ms "
              << "(1000 = default cadence, 0 = off). Using 1000." << endl;
        v = 1000;
    }
    m_settings.poll = v;
    if (m_constructed) poll_changed();
    return {v};
}

atoms norva::sweep_ticks_setting(const atoms& args) {
    const auto v = setting_value("sweep_ticks", m_settings.sweep_ticks, args);
    if (v) m_settings.sweep_ticks = *v > 0 ? *v : 0;
    return {m_settings.sweep_ticks};
}

void norva::set_fw_latest(const atoms& args) {
    if (args.empty()) return;
    m_fw_latest = atoms_to_text(args);
    cout << "legacy fallback will read: UPDATE FIRMWARE TO " << m_fw_latest << endl;
}

void norva::set_fastrx_fw(const atoms& args) {
    if (args.empty()) return;
    const std::string text = atom_str(args[0]);
    const auto threshold = read_version(text);
    if (!threshold) {
        cerr << "fastrx_fw " << text << " is not a version — keeping " << version_text(m_fastrx_fw) << endl;
        return;
    }
    m_fastrx_fw = *threshold;
    cout << "fastrx firmware threshold: " << version_text(m_fastrx_fw) << endl;
    pacing_changed(); // a V2 frame's gap under way may now be the fixed path's
}
