// korvane.norva built against the real Min-API and run under min-api's mock kernel, as a
// min-devkit object's unit test is: the test unit includes the object's MIN_EXTERNAL unit.
#include "c74_min_unittest.h"

#include "source/projects/korvane.norva/korvane.norva.cpp"

#include "midi/system.h"
#include "sim/sim_system.h"
#include "tests/min_api/max_scheduler.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One V2 display attached directly, and a port that is none of ours.
constexpr const char* rig_json = R"({"ports":[
  {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KF","firmware":"2.0.1","build":7,"device_id":16,"cjk_tier":1}},
  {"name":"Synth"}]})";

const std::vector<std::uint8_t> identity_request{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// What Min's logger wrote while `action` ran: it copies every line to std::cout (posts) or
// std::cerr (warnings and errors). Restored before any check, so Catch's own output is not caught.
struct console_text {
    std::string out;
    std::string err;
};

template <class Action>
console_text console_of(Action action) {
    std::ostringstream out;
    std::ostringstream err;
    auto* old_out = std::cout.rdbuf(out.rdbuf());
    auto* old_err = std::cerr.rdbuf(err.rdbuf());
    try {
        action();
    } catch (...) {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
        throw;
    }
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    return {out.str(), err.str()};
}

// Every message out of one outlet, each as its atoms' text joined by spaces.
std::vector<std::string> outlet_lines(norva& object, int outlet) {
    std::vector<std::string> lines;
    for (const auto& message : *c74::max::object_getoutput(object, outlet)) {
        std::string line;
        for (const auto& a : message) {
            if (!line.empty()) line += ' ';
            line += std::string(a);
        }
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Plays Max's main thread until `done` holds: what the scheduler's ticks and the MIDI threads queue
// runs here. The bound only keeps a broken build from hanging; nothing is timed.
template <class Condition>
bool main_thread_until(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        max_scheduler::run_main_queue();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

const std::vector<std::string> zero_counts{"norva_count 0", "zumi_count 0", "varnel_duo_count 0",
                                           "pellan_count 0"};

} // namespace

SCENARIO("korvane.norva under the real Min-API") {
    ext_main(nullptr); // every unit test calls ext_main() once to configure the class

    auto rig = std::make_shared<sim::system>(sim::parse_rig(rig_json));
    midi::set_system(rig);

    GIVEN("an instance on a simulated rig") {
        test_wrapper<norva> an_instance;
        norva& object = an_instance;

        WHEN("it is asked for its version") {
            const auto console = console_of([&] { object.version(); });
            THEN("the build stamp is posted") {
                REQUIRE(console.out.find("korvane.norva build ") != std::string::npos);
                REQUIRE(console.err.empty());
            }
        }

        WHEN("it is asked for its status before any connect") {
            const auto console = console_of([&] { object.status(); });
            THEN("the report lists no device and both rig ports") {
                REQUIRE(console.out.find("=== korvane.norva status ===") != std::string::npos);
                REQUIRE(console.out.find("devices open: 0") != std::string::npos);
                REQUIRE(console.out.find("MATCH  \"Floor Norva\"") != std::string::npos);
                REQUIRE(console.out.find("\"Synth\"") != std::string::npos);
            }
        }

        WHEN("it is asked for the counts") {
            object.counts();
            THEN("the four counts come out of the status outlet") {
                REQUIRE(outlet_lines(object, 1) == zero_counts);
            }
        }

        WHEN("poll is set to a value that looks like a boolean") {
            const auto console = console_of([&] { object.poll = 50; });
            THEN("a warning says so and the default cadence is stored") {
                REQUIRE(console.err.find("poll 50 looks like a boolean") != std::string::npos);
                REQUIRE(object.poll == 1000);
            }
        }

        WHEN("poll is set to an interval") {
            const auto console = console_of([&] { object.poll = 500; });
            THEN("it is stored without a warning") {
                REQUIRE(console.err.empty());
                REQUIRE(object.poll == 500);
            }
        }

        WHEN("it is given titles and receives bang") {
            object.poll = 0; // no plug-and-play ticks while the test runs
            object.cur(atoms{"Main Theme"});
            object.next(atoms{"東京"});
            const auto console = console_of([&] { object.bang(); });

            THEN("the display is opened and reported at once") {
                REQUIRE(console.out.find("auto-connect: [0] out \"Floor Norva\"") != std::string::npos);
                const auto status = outlet_lines(object, 1);
                REQUIRE(contains(status, "auto 0 Floor Norva"));
                REQUIRE(contains(status, "pellan 1"));
                REQUIRE(contains(status, "pellan_count 1"));
            }

            AND_THEN("it identifies and receives the connect handshake with the titles") {
                // The Identity Request leaves on the scheduler, the reply comes back through the
                // drain, and the first burst follows 200 ms later on the scheduler again.
                const auto shown = [&] {
                    const auto display = rig->display("Floor Norva");
                    return display && display->connected && display->cur_title == "MAIN THEME" &&
                           display->next_title == "東京";
                };
                REQUIRE(main_thread_until(shown));
                const auto sent = rig->received("Floor Norva");
                REQUIRE(sent.front() == identity_request);
                REQUIRE(rig->received("Synth").empty());
                const auto status = outlet_lines(object, 1);
                REQUIRE(contains(status, "identity 0 KF 2 0 1 v2 1 cjk_tier 1"));
                REQUIRE(contains(status, "norva_count 1"));
                REQUIRE(contains(status, "connected 0 Floor Norva"));
                REQUIRE(rig->display("Floor Norva")->host_version == "KIV PRO 3.0.0");
            }
        }
    }

    midi::set_system(nullptr);
}

// Under wine, WinMM lists no port; on Linux the ALSA sequencer may be missing altogether. Either
// way the object must run as it would with nothing plugged in.
SCENARIO("korvane.norva on the machine's own MIDI system") {
    ext_main(nullptr);
    midi::set_system(nullptr); // the MIDI layer's own: libremidi when it is built in

    GIVEN("an instance that connects, polls, reports and closes") {
        std::vector<std::string> status;
        const auto console = console_of([&] {
            test_wrapper<norva> an_instance;
            norva& object = an_instance;
            object.poll = 100;
            object.sweep_ticks = 1; // every tick lists the ports
            object.bang();
            const auto first = max_scheduler::ticks_run();
            REQUIRE(main_thread_until([&] { return max_scheduler::ticks_run() >= first + 3; }));
            object.status();
            object.counts();
            status = outlet_lines(object, 1);
        });

        THEN("it reports no device, and no error but the listing's own") {
            REQUIRE(console.out.find("=== korvane.norva status ===") != std::string::npos);
            REQUIRE(console.out.find("devices open: 0") != std::string::npos);
            for (const auto& line : zero_counts)
                REQUIRE(contains(status, line));
            std::istringstream errors{console.err};
            for (std::string line; std::getline(errors, line);) {
                INFO(line);
                REQUIRE(line.find("listing the ports failed") != std::string::npos);
            }
        }
    }
}
