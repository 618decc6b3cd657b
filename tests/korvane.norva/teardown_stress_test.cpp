// On the real clock, as Max runs the object: messages flood in from the main thread and from the
// scheduler thread while the send, connect and poll timers tick on the scheduler and a controller
// sends on a MIDI thread; box after box is closed in the middle of all that. Run it under
// ThreadSanitizer: without the object's work lock the ticks race the handlers, and without its
// lifetime guard a tick taken up as a box closes runs on a destroyed object.
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" void ext_main(void* r);

namespace {

const char* rig = R"({"ports":[
  {"name":"Floor Norva","device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
  {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display","code":"KF","firmware":"1.9.2"}},
  {"name":"Pellan"}]})";

TEST(object_stress, messages_from_the_main_and_scheduler_threads_while_ticks_run_and_boxes_close) {
    // Declared before the runtime, so that they outlive its scheduler thread.
    std::mutex box_mutex;
    std::unique_ptr<runtime::box> box;
    std::function<void()> scheduler_flood;
    std::atomic<bool> flooding{true};
    std::atomic<int> unexpected{0};

    runtime::runtime rt{runtime::clock_mode::real};
    rt.on_console([&](const c74::min::object_base&, c74::min::line_kind kind, const std::string& text) {
        if (kind == c74::min::line_kind::error && text.starts_with("unexpected failure")) ++unexpected;
    });
    auto sim = std::make_shared<sim::system>(sim::parse_rig(rig));
    midi::set_system(sim);
    ext_main(nullptr);

    // Every millisecond the scheduler thread sends to whichever box is open (Min defers these).
    int k = 0;
    scheduler_flood = [&] {
        {
            const std::lock_guard lock{box_mutex};
            if (box) {
                box->send("cur", {"from the scheduler", k});
                box->send("pace", {5 + k % 10});
                // Lowered and raised by turns: a lower one re-arms the armed poll tick.
                if (k % 5 == 0) box->send("poll", {100 + k % 3 * 50});
                if (k % 7 == 0) box->send("connect");
                ++k;
            }
        }
        if (flooding) rt.at(1, scheduler_flood);
    };
    rt.at(0, scheduler_flood);

    // A controller playing notes on a MIDI thread of its own.
    std::thread controller{[&] {
        while (flooding) {
            sim->send_from_port("Pellan", {0x90, 0x3C, 0x64});
            std::this_thread::yield();
        }
    }};

    const auto open_box = [&] {
        auto made = rt.create_box("korvane.norva @poll 100 @pace 1");
        const std::lock_guard lock{box_mutex};
        box = std::move(made);
    };
    const auto close_box = [&] {
        std::unique_ptr<runtime::box> closing;
        {
            const std::lock_guard lock{box_mutex};
            closing = std::move(box);
        }
        closing.reset(); // with ticks pending and maybe running
    };

    for (int round = 0; round < 24; ++round) {
        open_box();
        box->send("bang");
        // Most boxes close within a few milliseconds, with frames still queued; every fourth lives
        // long enough for identification, connect bursts and poll ticks.
        const int steps = round % 4 == 3 ? 250 : 5 + round;
        for (int step = 0; step < steps; ++step) {
            box->send("next", {"from main", step});
            box->send("sysex", {0xF0, 0x01, step % 128, 0xF7});
            if (step % 5 == 0) box->send("scan");
            if (step % 50 == 0) box->send("status");
            rt.advance(1);
        }
        close_box();
    }

    flooding = false;
    controller.join();
    rt.advance(20); // the last scheduler sends, deferred to the main thread, are done with

    // After the storm a fresh box still does its job.
    open_box();
    box->send("bang");
    box->send("cur", {"last song"});
    for (int i = 0; i < 500; ++i) {
        rt.advance(10);
        const auto shown = sim->display("Floor Norva");
        if (shown && shown->connected && shown->cur_title == "LAST SONG") break;
    }
    const auto shown = sim->display("Floor Norva");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->cur_title, "LAST SONG");

    close_box();
    rt.advance(5);
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(sim->open_handles(), 0);
    midi::set_system(nullptr);
}

} // namespace
