// On the real clock, through the box and the simulator only: four MIDI threads flood the inputs
// of four controllers while the main thread reconnects every few milliseconds, a storm of
// hot-plug notifications makes the poll tick reconnect too, a display reboots and titles keep
// coming. No message sent into a connection may come out after that connection was closed, and
// each port's messages come out once, in order, unchanged. Meant for ThreadSanitizer; it runs for
// NORVA_STRESS_SECONDS (default 1.5).
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr int flooders = 4;

const char* const rig = R"({"ports":[
  {"name":"Pellan 1"},{"name":"Pellan 2"},{"name":"Pellan 3"},{"name":"Pellan 4"},
  {"name":"Floor Norva","device":{"kind":"display","firmware":"1.9.2","reply_ms":0}},
  {"name":"Pellan 9","plugged":false},
  {"name":"Synth"}]})";

std::chrono::duration<double> stress_duration() {
    const char* text = std::getenv("NORVA_STRESS_SECONDS");
    const double seconds = text ? std::atof(text) : 0;
    return std::chrono::duration<double>(seconds > 0 ? seconds : 1.5);
}

// Message k of flooder t: F0 7D t and k in four 7-bit bytes, F7 (7D: for non-commercial use).
sim::bytes tagged(int t, std::uint32_t k) {
    const auto b = [k](int shift) { return static_cast<std::uint8_t>((k >> shift) & 0x7F); };
    return {0xF0, 0x7D, static_cast<std::uint8_t>(t), b(21), b(14), b(7), b(0), 0xF7};
}

// What the test knows of each message it sent: how many reconnections had begun by the time the
// port had handed it over. A ring, so that a long run needs no more memory; a slot that has moved
// on to a later message is simply not checked.
class hand_over_log {
public:
    // A slot holds k and begun + 1, so that an empty slot (0) reads as no record at all.
    void record(int t, std::uint32_t k, std::uint32_t begun) {
        m_slots[t][k % ring].store((std::uint64_t{k} << 32) | (begun + 1u), std::memory_order_release);
    }
    // -1 when unknown: not recorded yet (it came out before its sender got back), or overwritten.
    long long begun_before(int t, std::uint32_t k) const {
        const auto v = m_slots[t][k % ring].load(std::memory_order_acquire);
        const auto begun_plus_one = v & 0xFFFFFFFFu;
        return begun_plus_one != 0 && (v >> 32) == k ? static_cast<long long>(begun_plus_one) - 1 : -1;
    }

private:
    static constexpr std::size_t ring = 1 << 16;
    std::array<std::vector<std::atomic<std::uint64_t>>, flooders> m_slots{
        std::vector<std::atomic<std::uint64_t>>(ring), std::vector<std::atomic<std::uint64_t>>(ring),
        std::vector<std::atomic<std::uint64_t>>(ring), std::vector<std::atomic<std::uint64_t>>(ring)};
};

struct verdict {
    std::atomic<int> delivered{0};
    std::atomic<int> stale{0};
    std::atomic<int> out_of_order{0};
    std::atomic<int> malformed{0};
    std::array<std::atomic<long long>, flooders> last{-1, -1, -1, -1};
};

TEST(reconnect_stress, no_stale_message_while_inputs_flood_and_ports_storm) {
    runtime::runtime rt{runtime::clock_mode::real};
    std::atomic<std::uint32_t> reconnects_begun{0}, reconnects_done{0};
    hand_over_log log;
    verdict v;

    rt.on_outlet([&](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
        if (n != 0 || values.size() < 2 || long(values[1]) != 0x7D) return;
        if (values.size() != 8 || long(values[2]) < 0 || long(values[2]) >= flooders) {
            ++v.malformed;
            return;
        }
        const int t = static_cast<int>(long(values[2]));
        std::uint32_t k = 0;
        for (int i = 3; i < 7; ++i)
            k = (k << 7) | static_cast<std::uint32_t>(long(values[i]));
        ++v.delivered;
        if (static_cast<long long>(k) <= v.last[t].exchange(k)) ++v.out_of_order;
        // Handed over before reconnection number begun+1 began, and out after it ended: stale.
        const auto begun = log.begun_before(t, k);
        if (begun >= 0 && reconnects_done.load() > begun) ++v.stale;
    });

    // No scheduler: a port delivers on the thread that makes it send, so each flooder is a MIDI
    // thread of its own.
    auto sim = std::make_shared<sim::system>(sim::parse_rig(rig));
    midi::set_system(sim);
    ext_main(nullptr);
    auto box = rt.create_box("korvane.norva @poll 100 @sweep_ticks 1");
    const auto reconnect = [&] {
        ++reconnects_begun;
        box->send("bang");
        ++reconnects_done;
    };
    reconnect();

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < flooders; ++t) {
        threads.emplace_back([&, t] {
            const std::string port = "Pellan " + std::to_string(t + 1);
            for (std::uint32_t k = 0; !stop; ++k) {
                sim->send_from_port(port, tagged(t, k));
                log.record(t, k, reconnects_begun.load());
                if (k % 16 == 0) std::this_thread::yield();
            }
        });
    }
    threads.emplace_back([&] { // hot-plug storm, and the display rebooting now and then
        for (int k = 0; !stop; ++k) {
            if (k % 2 == 0) {
                sim->plug("Pellan 9");
                sim->unplug("Synth");
            } else {
                sim->unplug("Pellan 9");
                sim->plug("Synth");
            }
            if (k % 50 == 0) sim->reboot("Floor Norva");
            std::this_thread::sleep_for(200us);
        }
    });

    const auto end = clock_type::now() + stress_duration();
    for (int round = 0; clock_type::now() < end; ++round) {
        rt.advance(1);
        if (round % 3 == 0) reconnect();
        if (round % 7 == 0) box->send("cur", {c74::min::atom{"Song " + std::to_string(round)}});
    }
    stop = true;
    for (auto& t : threads)
        t.join();
    rt.advance(50);

    EXPECT_EQ(v.stale.load(), 0) << "messages of a closed connection came out";
    EXPECT_EQ(v.out_of_order.load(), 0) << "a port's messages came out twice or out of order";
    EXPECT_EQ(v.malformed.load(), 0);
    EXPECT_GT(v.delivered.load(), 0) << "nothing came through: the test saw no traffic";
    EXPECT_GT(reconnects_done.load(), 10u);

    // After the storm the object still works: exactly what each controller sends now comes out.
    reconnect();
    rt.advance(10);
    const int before = v.delivered;
    for (int t = 0; t < flooders; ++t)
        for (std::uint32_t k = 0; k < 25; ++k)
            sim->send_from_port("Pellan " + std::to_string(t + 1), tagged(t, (1u << 27) + k));
    rt.advance(20);
    EXPECT_EQ(v.delivered - before, flooders * 25);
    EXPECT_EQ(v.out_of_order.load(), 0);

    box.reset();
    EXPECT_EQ(sim->open_handles(), 0);
    midi::set_system(nullptr);
}

} // namespace
