#pragma once
// What the simulator tests share: a scheduler whose clock the test moves, a connection to one rig
// port made through the backend objects, and hex text for bytes.
#include "sim/hex.h"
#include "sim/sim_system.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim_test {

using sim::hex;

// Events run in time order (ties in the order they were scheduled) when the test advances.
class fake_clock {
public:
    sim::scheduler scheduler() {
        return {[this] { return m_now; },
                [this](double delay, std::function<void()> event) {
                    m_events.emplace(m_now + delay, std::move(event));
                }};
    }
    double now() const { return m_now; }
    void advance(double ms) {
        const double end = m_now + ms;
        while (!m_events.empty() && m_events.begin()->first <= end) {
            auto node = m_events.extract(m_events.begin());
            m_now = node.key();
            node.mapped()();
        }
        m_now = end;
    }

private:
    double m_now = 0;
    std::multimap<double, std::function<void()>> m_events;
};

template <class Port>
Port port_named(const std::vector<Port>& ports, const std::string& name) {
    for (const auto& p : ports)
        if (p.port_name == name) return p;
    throw std::runtime_error{"not listed: " + name};
}

// An output and an input open on one port, keeping what the input heard.
struct connection {
    std::unique_ptr<midi::backend::midi_out_api> out;
    std::unique_ptr<midi::backend::midi_in_api> in;
    std::shared_ptr<std::mutex> mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();

    void send(const std::string& text) {
        const auto b = hex(text);
        out->send_message(b.data(), b.size());
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock{*mutex};
        return *heard;
    }
};

inline midi::input_configuration hearing_everything() {
    midi::input_configuration c;
    c.ignore_sysex = c.ignore_timing = c.ignore_sensing = false;
    return c;
}

inline connection connect(sim::system& s, const std::string& name,
                          midi::input_configuration config = hearing_everything()) {
    connection c;
    config.on_message = [mutex = c.mutex, heard = c.heard](const midi::message& m) {
        std::lock_guard lock{*mutex};
        heard->push_back(hex(m.bytes));
    };
    const auto observer = s.make_observer({});
    c.out = s.make_output({});
    c.out->open_port(port_named(observer->get_output_ports(), name), "test");
    c.in = s.make_input(std::move(config));
    c.in->open_port(port_named(observer->get_input_ports(), name), "test");
    return c;
}

} // namespace sim_test
