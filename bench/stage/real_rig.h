/*
 * Callers send to the box, poll sent_count until enough messages are out, then drain the log with
 * take_sent. The simulated system's hook fills that log, under a mutex because sends can come from
 * the scheduler thread.
 */
#pragma once
// A box on the real clock over a simulated rig, with the moment of every message the host sends.
#include "bench/stage/stage.h"
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" void ext_main(void* r);

namespace stage {

struct sent_message {
    clock::time_point at;
    std::string port;
    std::vector<std::uint8_t> bytes;
};

class real_rig {
public:
    real_rig(const std::string& rig_json, const std::string& box_args)
        : real_rig(sim::parse_rig(rig_json), box_args) {}
    real_rig(sim::rig rig, const std::string& box_args)
        : m_sim{std::make_shared<sim::system>(std::move(rig))} {
        m_sim->on_host_sent = [this](const std::string& port, const sim::bytes& bytes) {
            // Stamped before locking, so waiting for a reader adds nothing to the measured time.
            const auto now = clock::now();
            std::lock_guard lock{m_mutex};
            m_sent.push_back({now, port, bytes});
        };
        // Installed before the box is created, so that the box finds the simulated ports.
        midi::set_system(m_sim);
        ext_main(nullptr);
        m_box = rt.create_box("korvane.norva " + box_args);
    }
    ~real_rig() {
        // The box goes first, while the system, log and mutex that its last sends may use still
        // exist.
        m_box.reset();
        midi::set_system(nullptr);
        // The hook captures this, which the shared system may outlive.
        m_sim->on_host_sent = nullptr;
    }

    norva& obj() const { return static_cast<norva&>(m_box->object()); }
    void send(const std::string& selector, const c74::min::atoms& args = {}) { m_box->send(selector, args); }
    std::vector<sent_message> take_sent() {
        std::lock_guard lock{m_mutex};
        // Empties the log, so sent_count restarts at zero.
        return std::exchange(m_sent, {});
    }
    std::size_t sent_count() {
        std::lock_guard lock{m_mutex};
        return m_sent.size();
    }

    runtime::runtime rt{runtime::clock_mode::real};

private:
    std::shared_ptr<sim::system> m_sim;
    std::unique_ptr<runtime::box> m_box;
    std::mutex m_mutex;
    std::vector<sent_message> m_sent;
};

} // namespace stage
