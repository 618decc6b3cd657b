// version, status and ports: what the object is doing, for a user at the console or a patch.
#include "devices/firmware.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <exception>
#include <sstream>
#include <string>

namespace {

// Which heartbeat a record gets, in the words of the liveness rule: hosted devices always, direct
// ones while unidentified or when probe_direct forces it.
const char* heartbeat_text(const norva::vdev& d, bool probe_direct) {
    if (d.hosted) return "  hosted (heartbeat on)";
    if (probe_direct) return "  direct (heartbeat forced on by probe_direct)";
    if (!d.code.empty()) return "  direct (heartbeat off)";
    return "  direct (probing until it identifies)";
}

std::string device_line(std::size_t index, const norva::vdev& d, bool probe_direct) {
    std::ostringstream line;
    line << "  [" << index << "] \"" << d.name
         << "\"  code=" << (d.code.empty() ? "(no identity reply yet)" : d.code) << "  fw=" << d.fw_major
         << '.' << d.fw_minor << '.' << d.fw_patch << " b" << d.fw_build;
    if (d.is_v2) line << " (v2)";
    if (devices::is_legacy_fork(d.firmware())) line << " (2.0.0 fork: legacy)";
    line << heartbeat_text(d, probe_direct);
    return line.str();
}

// The label columns are all ten wide, so the names of the three kinds line up.
template <class Port>
std::string port_line(const norva& n, const Port& port) {
    std::string line = norva::is_pellan(port.port_name) ? "  MATCH  "
                       : n.port_is_candidate(port)      ? "  PROBE  "
                                                        : "          ";
    line += '"' + port.port_name + '"';
    if (!port.device_name.empty()) line += "  [" + port.device_name + "]";
    return line;
}

} // namespace

void norva::post_version() {
    // Fixed when built: it names the build, not the current fw_latest setting.
    cout << "korvane.norva build 2026-09-04-r15 (r14 + Floor Norva 2.0.0 firmware fork treated as legacy "
            "1.9.2, "
            "fw_latest 2.0.1)"
         << endl;
}

void norva::post_status() {
    cout << "=== korvane.norva status ===" << endl;
    cout << "poll: " << m_settings.poll << " ms   polling: " << (m_polling ? "yes" : "no")
         << "   sweep_ticks: " << m_settings.sweep_ticks
         << "   probe_direct: " << (m_settings.probe_direct ? "1" : "0") << "   fw_latest: " << m_fw_latest
         << endl;
    if (m_aux_name.empty())
        cout << "aux port: (closed)" << aux_waiting_note() << endl;
    else
        cout << "aux port: \"" << m_aux_name << "\"" << endl;
    cout << "devices open: " << m_devices.size() << endl;
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        cout << device_line(i, *m_devices[i], m_settings.probe_direct) << endl;
    for (const auto& line : failed_open_lines())
        cout << line << endl;

    try {
        ensure_observer();
        cout << "-- inputs (MATCH = name match, PROBE = factory-named candidate) --" << endl;
        for (const auto& port : m_observer->get_input_ports())
            cout << port_line(*this, port) << endl;
        cout << "-- outputs --" << endl;
        for (const auto& port : m_observer->get_output_ports())
            cout << port_line(*this, port) << endl;
    } catch (const std::exception& e) {
        // Part of the report, so a post like the rest; what was listed stays listed.
        cout << "port enumeration failed: " << e.what() << endl;
    }
    cout << "============================" << endl;
}

void norva::list_ports() {
    try {
        const midi::observer listing{};
        int i = 0;
        for (const auto& port : listing.get_input_ports())
            status_output.send("input", i++, port.port_name);
        i = 0;
        for (const auto& port : listing.get_output_ports())
            status_output.send("output", i++, port.port_name);
    } catch (const std::exception& e) {
        cerr << "ports failed: " << e.what() << endl;
    }
}
