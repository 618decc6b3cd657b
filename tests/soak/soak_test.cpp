// A soak on the virtual clock: seeded random plugging, unplugging, reboots, silences, revivals,
// ports held busy by another program, and display commands over many virtual hours on a rig of displays of
// mixed firmware, direct and behind host ports. After each step no display may have dropped a frame; at the
// end, once every port is back, every Floor Norva must show the last titles sent and the counts must agree
// with the status report and with the rig.
//
//   NORVA_SOAK_HOURS=24   virtual hours per seed (default 2)
//   NORVA_SOAK_SEED=N     run seed N only (default: seeds 1, 2 and 3)
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using c74::min::line_kind;

constexpr const char* soak_rig = R"({"ports":[
  {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KF","firmware":"2.0.1","device_id":16,"cjk_tier":1}},
  {"name":"Stage Norva","model":"Stage Norva","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KF","firmware":"1.9.3","device_id":20}},
  {"name":"Monitor Norva","model":"Monitor Norva","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KF","firmware":"1.9.2","device_id":21}},
  {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","manufacturer":"iConnectivity",
   "device":{"kind":"display","code":"KF","firmware":"2.0.0","device_id":17}},
  {"name":"PlayAUDIO12 Port 2","model":"PlayAUDIO12","manufacturer":"iConnectivity",
   "device":{"kind":"display","code":"KF","firmware":"1.9.4","device_id":22}},
  {"name":"zumi","model":"zumi","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KZ","firmware":"2.0.1","device_id":18}},
  {"name":"Pellan 2","manufacturer":"Korvane","device":{"kind":"controller"}},
  {"name":"Synth","model":"Synth"}]})";

struct port {
    std::string name;
    bool floor_norva; // receives titles
    bool hosted;      // behind a host port: has the heartbeat
    bool v2;          // takes V2 frames
};

const std::vector<port> ports = {
    {"Floor Norva", true, false, true},       {"Stage Norva", true, false, true},
    {"Monitor Norva", true, false, false},    {"PlayAUDIO12 Port 1", true, true, false},
    {"PlayAUDIO12 Port 2", true, true, true}, {"zumi", false, false, true},
    {"Pellan 2", false, false, false},        {"Synth", false, false, false},
};
constexpr int opened_devices = 7; // every port but Synth
constexpr int floor_norvas = 5;

const std::vector<std::string> titles = {"Opening", "Main Theme",     "東京",      "café",   "Encore",
                                         "",        "Ünïcode Song 2", "blue moon", "Finale", "x"};

// Three silent heartbeats demote a hosted display; then it is asked again at every heartbeat.
constexpr double demotion_ms = 16000;

// What a display shows for a title, computed apart from the object's own code.
std::string shown(const std::string& title, bool v2) {
    std::string upper = title;
    bool ascii = true;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    }
    if (!ascii && !v2) return "UPDATE FIRMWARE TO 2.0.1";
    return upper;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

class soak_run {
public:
    soak_run(std::uint64_t seed, double hours)
        : m_random{seed}
        , m_end_ms{hours * 3600.0 * 1000.0} {}

    void run() {
        step("bang", [&] { m_f.send("bang"); });
        while (m_f.now() < m_end_ms && !testing::Test::HasFatalFailure()) {
            random_step();
            wait_a_while();
            check_step();
        }
        if (testing::Test::HasFatalFailure()) return;
        settle();
        check_end();
        m_steps = m_log.size() + m_dropped_from_log;
    }

    std::size_t steps() const { return m_steps; }

    // The last steps, for a failure message.
    std::string recent() const {
        std::ostringstream out;
        for (const auto& s : m_log)
            out << "  " << s << "\n";
        return out.str();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>{0, n - 1}(m_random); }
    double between(double lo, double hi) { return std::uniform_real_distribution<double>{lo, hi}(m_random); }

    template <class Action>
    void step(const std::string& what, Action action) {
        std::ostringstream line;
        line << "@" << static_cast<long long>(m_f.now()) << " " << what;
        m_log.push_back(line.str());
        if (m_log.size() > 40) {
            m_log.pop_front();
            ++m_dropped_from_log;
        }
        action();
    }

    const port& some_port() { return ports[static_cast<std::size_t>(pick(static_cast<int>(ports.size())))]; }

    void random_step() {
        const port& p = some_port();
        const std::string& title = titles[static_cast<std::size_t>(pick(static_cast<int>(titles.size())))];
        const char* slots[] = {"prev", "cur", "next"};
        switch (pick(16)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const int slot = pick(3);
            step(std::string(slots[slot]) + " " + quoted(title), [&] {
                m_f.send(std::string(slots[slot]) + " " + quoted(title));
                m_last[slot] = title;
            });
            break;
        }
        case 4:
            step("unplug " + p.name, [&] {
                m_f.sim().unplug(p.name);
                if (m_present[p.name]) ++m_unplugs;
                m_present[p.name] = false;
            });
            break;
        case 5:
            step("plug " + p.name, [&] {
                m_f.sim().plug(p.name);
                if (!m_present[p.name]) m_silent_since.erase(p.name); // powered up afresh
                m_present[p.name] = true;
            });
            break;
        case 6: {
            // A USB glitch: out and back within a poll interval.
            const double away = between(0, 900);
            step("glitch " + p.name + " " + std::to_string(static_cast<int>(away)) + " ms", [&] {
                if (m_present[p.name]) ++m_unplugs;
                m_f.sim().unplug(p.name);
                m_f.advance(away);
                m_f.sim().plug(p.name);
                m_present[p.name] = true;
                m_silent_since.erase(p.name);
            });
            break;
        }
        case 7:
            step("reboot " + p.name, [&] {
                m_f.sim().reboot(p.name);
                if (m_present[p.name]) m_silent_since.erase(p.name);
            });
            break;
        case 8:
            step("silence " + p.name, [&] {
                m_f.sim().silence(p.name);
                m_silent_since.emplace(p.name, m_f.now());
            });
            break;
        case 9:
            step("revive " + p.name, [&] { revive(p); });
            break;
        case 10:
            step("flash, loop and tempo text", [&] {
                m_f.send("flash");
                m_f.send("sendNorvaMessage l " + quoted(title));
                m_f.send("sendNorvaMessage t 120");
            });
            break;
        case 11:
            step("transport", [&] { m_f.send(pick(2) ? "transport_playing 1" : "transport_playing 0"); });
            break;
        case 12:
            step("bang", [&] { m_f.send("bang"); });
            break;
        case 13:
            // Another program takes the port: opening it fails until it lets go.
            step("busy " + p.name, [&] {
                m_f.sim().fail_open(p.name, "port busy");
                m_busy.insert(p.name);
            });
            break;
        case 14:
            step("free " + p.name, [&] {
                m_f.sim().fail_open(p.name, "");
                m_busy.erase(p.name);
            });
            break;
        default:
            step("status and counts", [&] {
                m_f.send("status");
                m_f.send("counts");
            });
            break;
        }
    }

    // A display that stops answering misses whatever is sent meanwhile, and the object cannot know
    // unless the heartbeat demoted it: a direct display has none, so a hung display comes back
    // by restarting, as it does on stage.
    void revive(const port& p) {
        const auto since = m_silent_since.find(p.name);
        m_f.sim().revive(p.name);
        if (since == m_silent_since.end()) return;
        if (!p.hosted || m_f.now() - since->second < demotion_ms) m_f.sim().reboot(p.name);
        m_silent_since.erase(since);
    }

    void wait_a_while() {
        const int kind = pick(10);
        m_f.advance(kind < 6 ? between(0, 1500) : kind < 9 ? between(1500, 10000) : between(10000, 60000));
    }

    // After every step: no frame dropped, no failure other than sends to ports that went away.
    void check_step() {
        for (const auto& p : ports) {
            const auto d = m_f.sim().display(p.name);
            ASSERT_EQ(d ? d->dropped : 0, 0) << p.name << "\n" << recent();
        }
        for (const auto& e : m_f.console()) {
            if (e.kind == line_kind::warning) ADD_FAILURE() << "warning: " << e.text << "\n" << recent();
            if (e.kind != line_kind::error) continue;
            if (e.text.starts_with("send failed: ") || e.text.starts_with("transport send failed: "))
                ++m_send_failures;
            else if (e.text == "open_device failed: port busy")
                continue; // a busy port, tried again at later ticks
            else
                ADD_FAILURE() << "error: " << e.text << "\n" << recent();
        }
        // A failing device is reported once per failing streak, not once per frame.
        ASSERT_LE(m_send_failures, 2 * m_unplugs + 1) << recent();
        m_f.clear();
        m_f.sim().clear_received();
    }

    void settle() {
        step("settle: every port back and free, every display answering", [&] {
            for (const auto& p : ports) {
                if (!m_present[p.name]) {
                    m_f.sim().plug(p.name);
                    m_present[p.name] = true;
                    m_silent_since.erase(p.name);
                }
                revive(p);
            }
            m_f.advance(30000);
            check_step();
            // Freed only now, after the reconnection: what opens them is the object trying again.
            for (const auto& name : m_busy)
                m_f.sim().fail_open(name, "");
            m_busy.clear();
            m_f.advance(30000);
            check_step();
            m_f.send("counts");
            m_f.send("status");
        });
    }

    void check_end() {
        for (const auto& p : ports) {
            if (!p.floor_norva) continue;
            const auto d = m_f.sim().display(p.name);
            ASSERT_TRUE(d) << p.name;
            EXPECT_EQ(d->prev_title, shown(m_last[0], p.v2)) << p.name << "\n" << recent();
            EXPECT_EQ(d->cur_title, shown(m_last[1], p.v2)) << p.name << "\n" << recent();
            EXPECT_EQ(d->next_title, shown(m_last[2], p.v2)) << p.name << "\n" << recent();
            EXPECT_TRUE(d->connected) << p.name;
            EXPECT_EQ(d->dropped, 0) << p.name;
        }

        std::map<std::string, std::string> counts;
        for (const auto& e : m_f.outlet(1))
            if (e.values.size() == 2 && e.text.find("_count ") != std::string::npos)
                counts[std::string(e.values[0])] = std::string(e.values[1]);
        EXPECT_EQ(counts["norva_count"], std::to_string(floor_norvas)) << recent();
        EXPECT_EQ(counts["zumi_count"], "1");
        EXPECT_EQ(counts["varnel_duo_count"], "0");
        EXPECT_EQ(counts["pellan_count"], std::to_string(opened_devices));

        int open = -1, identified_kf = 0;
        for (const auto& line : m_f.posts()) {
            if (line.starts_with("devices open: ")) open = std::stoi(line.substr(14));
            if (line.find(" code=KF ") != std::string::npos) ++identified_kf;
        }
        EXPECT_EQ(open, opened_devices) << recent();
        EXPECT_EQ(identified_kf, floor_norvas) << recent();
    }

    support::rig_fixture m_f{soak_rig};
    std::mt19937_64 m_random;
    double m_end_ms;
    std::map<std::string, bool> m_present = [] {
        std::map<std::string, bool> present;
        for (const auto& p : ports)
            present[p.name] = true;
        return present;
    }();
    std::map<std::string, double> m_silent_since;
    std::set<std::string> m_busy;
    std::string m_last[3];
    int m_unplugs = 0;
    int m_send_failures = 0;
    std::deque<std::string> m_log;
    std::size_t m_dropped_from_log = 0;
    std::size_t m_steps = 0;
};

TEST(soak, random_hardware_events_lose_no_title_and_drop_no_frame) {
    const double hours = static_cast<double>(env_number("NORVA_SOAK_HOURS", 2));
    std::vector<std::uint64_t> seeds{1, 2, 3};
    if (const long seed = env_number("NORVA_SOAK_SEED", 0); seed > 0)
        seeds = {static_cast<std::uint64_t>(seed)};
    for (const auto seed : seeds) {
        SCOPED_TRACE("soak seed " + std::to_string(seed) + " — replay with NORVA_SOAK_SEED=" +
                     std::to_string(seed) + " NORVA_SOAK_HOURS=" + std::to_string(static_cast<long>(hours)));
        soak_run run{seed, hours};
        run.run();
        std::printf("soak seed %llu: %zu steps over %g virtual hour(s)\n",
                    static_cast<unsigned long long>(seed), run.steps(), hours);
        if (HasFailure()) return; // the first failing seed is the one to replay
    }
}

} // namespace
