// The kit and runtime: timers, the main-thread queue, deferral from other threads, box text.
#include "platform/runtime/message_line.h"
#include "platform/runtime/runtime.h"
#include "tests/kit/probe_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

namespace {

using namespace kit_test;
using ::testing::ElementsAre;

// Drives a small probe object through the runtime to pin down when, and on which thread, its
// handlers run. The fixture points the global g_record at its own record and registers the class;
// a test then creates a box, sends it messages and reads back what the handlers noted. In virtual
// time nothing deferred happens until the test thread calls advance() or run_pending(), so counts
// and tick times are exact. The real-clock tests at the end let threads overlap, so they wait on
// conditions and share state through atomics and the record's mutex.
struct console_line {
    c74::min::line_kind kind;
    std::string text;
};

class kit : public ::testing::Test {
protected:
    explicit kit(runtime::clock_mode mode = runtime::clock_mode::virtual_time)
        : rt{mode} {
        // Has to come before a probe is constructed: the setter of level writes through g_record
        // while the members are still being initialised.
        g_record = &rec;
        c74::min::wrap_as_max_external<probe>("probe", "tests/kit/probe.cpp", nullptr);
        rt.on_console(
            [this](const c74::min::object_base&, c74::min::line_kind kind, const std::string& text) {
                lines.push_back({kind, text});
            });
        rt.on_outlet([this](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
            outlets.push_back(std::to_string(n) + ": " + runtime::format_atoms(values));
        });
    }
    void make(const std::string& text = "probe") { box = rt.create_box(text); }
    probe& obj() { return static_cast<probe&>(box->object()); }

    // Members are destroyed in reverse order, so the box goes before the runtime and both go
    // before rec, which the probe's handlers reach through g_record.
    record rec;
    runtime::runtime rt;
    std::unique_ptr<runtime::box> box;
    std::vector<console_line> lines;
    std::vector<std::string> outlets;
};

TEST_F(kit, registers_under_the_source_file_name_with_members_in_declaration_order) {
    const auto* info = c74::min::find_class("probe");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->description, "A probe for the kit. Second sentence.");
    make();
    EXPECT_EQ(obj().class_name(), "probe");
    std::vector<std::string> names;
    for (const auto* m : obj().messages())
        names.push_back(m->name());
    EXPECT_THAT(names, ElementsAre("note", "direct", "alias", "start", "start_deferred", "halt", "poke",
                                   "say", "print"));
    EXPECT_EQ(obj().attributes().size(), 2u);
    EXPECT_EQ(obj().outlets().size(), 1u);
    EXPECT_EQ(c74::min::hosting::timers(obj()).size(), 2u);
    EXPECT_EQ(c74::min::hosting::queues(obj()).size(), 1u);
    EXPECT_TRUE(c74::min::hosting::has_setter(*obj().find_attribute("level")));
    EXPECT_FALSE(c74::min::hosting::has_setter(*obj().find_attribute("enabled")));
    // Drops the directories and just the last extension, so a dot inside the name survives.
    EXPECT_EQ(c74::min::external_name_from_file("/x/source/projects/korvane.norva/korvane.norva.cpp"),
              "korvane.norva");
}

TEST_F(kit, box_arguments_are_applied_after_the_constructor) {
    make("probe plain 7 @level 9 @enabled 1");
    // As in Min, each attribute is set to its default, setter and all, as it is constructed.
    EXPECT_THAT(rec.defaults, ElementsAre("set level 3"));
    // The constructor body copies level before the box text is applied, so it sees the default 3
    // and not the 9.
    EXPECT_EQ(rec.constructed_with_level, 3);
    EXPECT_EQ(obj().level, 9);
    EXPECT_TRUE(obj().enabled);
    EXPECT_THAT(rec.calls, ElementsAre("set level 9"));
}

TEST_F(kit, unknown_messages_and_classes_are_reported) {
    make();
    box->send("nonsense");
    box->send("50%d"); // Max's own line: nothing in it is read as a format
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, c74::min::line_kind::error);
    EXPECT_EQ(lines[0].text, "doesn't understand \"nonsense\"");
    EXPECT_EQ(lines[1].text, "doesn't understand \"50%d\"");
    EXPECT_THROW(rt.create_box("no.such.object"), std::runtime_error);
}

TEST_F(kit, console_lines_and_outlet_sends) {
    make();
    box->send("say");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].kind, c74::min::line_kind::post);
    EXPECT_EQ(lines[0].text, "post 1");
    EXPECT_EQ(lines[1].kind, c74::min::line_kind::warning);
    EXPECT_EQ(lines[1].text, "warning 2.5");
    EXPECT_EQ(lines[2].kind, c74::min::line_kind::error);
    EXPECT_EQ(lines[2].text, "error three");
    EXPECT_THAT(outlets, ElementsAre("0: said 3 words")) << "an empty list sends nothing, as in Min";
}

TEST_F(kit, console_lines_reach_max_as_printf_formats) {
    // Min hands each line to object_post() as the format: "%%" is a '%', any other '%' is misread.
    make();
    box->send("print", {"100%% sure"});
    box->send("print", {"100% sure"});
    box->send("print", {"50%d or %s"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "100% sure");
    EXPECT_EQ(lines[1].text, "100<%?>ure"); // "% s" is a conversion, with a space flag
    EXPECT_EQ(lines[2].text, "50<%?> or <%?>");
    EXPECT_EQ(c74::min::hosting::printf_without_arguments("a%"), "a<%?>");
}

TEST_F(kit, messages_get_their_inlet_and_ticks_queue_runs_and_setters_get_minus_one) {
    make("probe @level 4");
    box->send("note");
    box->send("start", {5});
    box->send("poke");
    rt.advance(10);
    // poke's run is already pending at time 0 and the tick is due at 5, so the run comes first.
    // The tick writes to inlets but not to calls, hence three calls and four inlets; the default
    // set of level 3 is in neither, as it goes to defaults.
    EXPECT_THAT(rec.calls, ElementsAre("set level 4", "note", "run"));
    EXPECT_THAT(rec.inlets, ElementsAre(-1, 0, -1, -1)); // the last is the tick
}

TEST_F(kit, an_alias_runs_the_same_handler) {
    make();
    box->send("alias", {1, 2.5, "x"});
    EXPECT_THAT(rec.calls, ElementsAre("note 1 2.5 x"));
}

TEST_F(kit, timer_ticks_at_the_virtual_time_and_a_new_delay_replaces_the_pending_tick) {
    make();
    box->send("start", {100});
    rt.advance(50);
    box->send("start", {100}); // replaces: now due at 150
    // Time is now 149. The first delay would have ticked at 100, so a count of 0 shows that it was
    // dropped.
    rt.advance(99);
    EXPECT_EQ(rec.ticks, 0);
    rt.advance(1);
    EXPECT_EQ(rec.ticks, 1);
    EXPECT_THAT(rec.tick_times, ElementsAre(150));
    rt.advance(1000);
    EXPECT_EQ(rec.ticks, 1) << "one delay, one tick";
}

TEST_F(kit, a_tick_can_rearm_its_timer_and_stop_cancels) {
    make();
    // The second argument becomes m_rearm, so each tick delays the ticker by another 25: 10, 10 +
    // 25 = 35, 35 + 25 = 60. A tick due exactly at the end of the interval is included.
    box->send("start", {10, 25});
    rt.advance(60);
    EXPECT_THAT(rec.tick_times, ElementsAre(10, 35, 60));
    box->send("halt");
    rt.advance(1000);
    EXPECT_EQ(rec.ticks, 3);
}

TEST_F(kit, a_deferred_timer_ticks_on_the_main_thread_and_tick_runs_the_action_now) {
    make();
    box->send("start_deferred", {20});
    rt.advance(19);
    EXPECT_EQ(rec.deferred_ticks, 0);
    rt.advance(1);
    EXPECT_EQ(rec.deferred_ticks, 1);
    EXPECT_TRUE(obj().main_ticker.should_defer());
    EXPECT_FALSE(obj().ticker.should_defer());
    // Runs the action on this thread with no delay set. m_rearm is still 0, so the tick arms
    // nothing after it.
    obj().ticker.tick();
    EXPECT_EQ(rec.ticks, 1);
}

TEST_F(kit, what_a_tick_throws_is_not_caught) {
    // Nothing in Max catches it, so the kit does not either: it comes out of the clock.
    make();
    // The probe takes the hook out of the record before calling it, and the throw skips the rest
    // of the action, so this tick is neither counted nor re-armed.
    rec.during_tick = [] { throw std::runtime_error{"lost"}; };
    box->send("start", {5});
    EXPECT_THROW(rt.advance(10), std::runtime_error);
}

TEST_F(kit, destroying_the_object_cancels_its_pending_tick_and_queue_run) {
    make();
    box->send("start", {10});
    box->send("poke");
    // Both the tick due at 10 and the run are outstanding here. rec belongs to the fixture and
    // outlives the object, so its counters can still be read.
    box.reset();
    rt.advance(100);
    EXPECT_EQ(rec.ticks, 0);
    EXPECT_EQ(rec.runs, 0);
}

TEST_F(kit, queue_requests_from_any_thread_coalesce_into_one_main_thread_run) {
    make();
    std::thread other{[this] {
        for (int i = 0; i < 5; ++i)
            obj().runner.set();
    }};
    other.join();
    EXPECT_EQ(rec.runs, 0) << "runs later, not on the requesting thread";
    rt.run_pending();
    EXPECT_EQ(rec.runs, 1);
    ASSERT_EQ(rec.threads.size(), 1u);
    EXPECT_EQ(rec.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(c74::min::hosting::pending(obj().runner) == false);
    obj().runner.set();
    obj().runner.unset();
    rt.run_pending();
    EXPECT_EQ(rec.runs, 1) << "unset cancels a pending run";
}

TEST_F(kit, a_queue_run_keeps_the_place_of_its_first_set_among_the_deferred_tasks) {
    make();
    // Marks are ordinary main-thread tasks, so their neighbours in calls show where the queue run
    // stood among them.
    const auto mark = [this](std::string text) { rt.post([this, text] { rec.note(text, 0); }); };
    mark("before");
    obj().runner.set();
    mark("between");
    std::thread other{[&] {
        obj().runner.set(); // on its way already: keeps its place
        mark("other");
    }};
    other.join();
    rt.run_pending();
    EXPECT_THAT(rec.calls, ElementsAre("before", "run", "between", "other"));
}

TEST_F(kit, a_set_during_the_run_gets_a_run_of_its_own_and_an_unset_run_does_nothing) {
    make();
    bool again = true;
    // The exchange makes the hook set the queue just once; otherwise each run would ask for
    // another.
    rec.during_run = [&] {
        if (std::exchange(again, false)) obj().runner.set();
    };
    obj().runner.set();
    rt.run_pending();
    // The request made inside the first run must not be merged into that run, so a single
    // run_pending() gives two.
    EXPECT_EQ(rec.runs, 2);

    // The unset run is still on its way when the next set comes: that one goes with it.
    obj().runner.set();
    obj().runner.unset();
    EXPECT_FALSE(c74::min::hosting::pending(obj().runner));
    rt.run_pending();
    EXPECT_EQ(rec.runs, 2);
    // set, unset, set leaves one request standing, so the count goes from 2 to 3. The plain set
    // after it shows that the queue still takes requests.
    obj().runner.set();
    obj().runner.unset();
    obj().runner.set();
    rt.run_pending();
    EXPECT_EQ(rec.runs, 3);
    obj().runner.set();
    rt.run_pending();
    EXPECT_EQ(rec.runs, 4);
}

TEST_F(kit, a_run_on_its_way_when_the_object_and_then_the_host_go_is_let_go) {
    // The host lets go of what it still holds as it goes: LeakSanitizer tells if it does not.
    make();
    box->send("poke");
    // run_pending() is never called here, so the run is still queued when the fixture destroys rt.
    box.reset();
    EXPECT_EQ(rec.runs, 0);
}

TEST_F(kit, messages_from_another_thread_are_deferred_in_arrival_order) {
    make();
    std::thread other{[this] {
        box->send("note", {1});
        box->send("note", {2});
        box->send("note", {3});
    }};
    other.join();
    // The sender has finished, so an empty list means the messages are waiting for the main
    // thread.
    EXPECT_TRUE(rec.calls.empty());
    rt.run_pending();
    EXPECT_THAT(rec.calls, ElementsAre("note 1", "note 2", "note 3"));
    for (const auto id : rec.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(kit, a_thread_safe_message_runs_on_the_calling_thread) {
    make();
    std::thread::id caller;
    std::thread other{[&] {
        caller = std::this_thread::get_id();
        box->send("direct");
    }};
    other.join();
    ASSERT_THAT(rec.calls, ElementsAre("direct"));
    EXPECT_EQ(rec.threads.at(0), caller);
}

TEST_F(kit, attribute_changes_from_another_thread_apply_the_latest_value) {
    make();
    std::thread other{[this] {
        box->send("level", {5});
        box->send("level", {6});
        box->send("level", {7});
    }};
    other.join();
    EXPECT_EQ(obj().level, 3);
    rt.run_pending();
    EXPECT_EQ(obj().level, 7);
    // Three sends, one setter call: 5 and 6 are replaced before the main thread gets to them.
    EXPECT_THAT(rec.calls, ElementsAre("set level 7"));
}

// The same fixture on the real clock, where ticks come from a scheduler thread and advance() lets
// actual time pass.
class real_clock_kit : public kit {
protected:
    real_clock_kit()
        : kit{runtime::clock_mode::real} {}
};

TEST_F(real_clock_kit, sets_and_messages_from_many_threads_each_get_a_run_after_them) {
    make();
    // 4 x 2000 = 8000 sets. Each thread also sends a note when i is a multiple of 100, which makes
    // 20 per thread and 80 in all.
    constexpr int threads = 4, sets = 2000;
    std::atomic<int> written{0};
    int seen = 0; // what the last run saw
    rec.during_run = [&] { seen = written.load(); };
    std::vector<std::thread> setters;
    for (int t = 0; t < threads; ++t)
        setters.emplace_back([&] {
            for (int i = 0; i < sets; ++i) {
                // Counted before set(), so whichever run answers the last set sees the full total.
                ++written;
                obj().runner.set();
                if (i % 100 == 0) box->send("note", {i});
            }
        });
    // The main thread has to keep serving runs and messages meanwhile. The count can reach the
    // total before the last set() is made, hence the join and one more run_pending().
    while (written < threads * sets)
        rt.advance(1);
    for (auto& t : setters)
        t.join();
    rt.run_pending();
    EXPECT_EQ(seen, threads * sets) << "a set went unanswered";
    EXPECT_LE(rec.runs, threads * sets);
    std::lock_guard lock{rec.mutex};
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "run"), rec.runs);
    EXPECT_EQ(rec.calls.size() - rec.runs, std::size_t{threads * sets / 100});
    for (const auto id : rec.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(real_clock_kit, a_set_or_a_message_wakes_the_waiting_main_thread) {
    // Each round waits for the last to have run: were a wake lost, the main thread would sleep to
    // the end of advance() and the rounds would stop there.
    make();
    constexpr int rounds = 20;
    std::atomic<bool> stop{false};
    std::atomic<int> done{0};
    std::thread other{[&] {
        for (int k = 1; k <= rounds && !stop; ++k) {
            // Odd rounds go through the queue and even ones through a deferred message. Either
            // adds exactly one entry to calls, so round k is over when the size is k.
            if (k % 2)
                obj().runner.set();
            else
                box->send("note", {k});
            for (;;) {
                {
                    std::lock_guard lock{rec.mutex};
                    if (stop || static_cast<int>(rec.calls.size()) == k) break;
                }
                std::this_thread::yield();
            }
            done = k;
        }
    }};
    rt.advance(1000);
    // Frees the other thread from its wait loop if a round never finished; otherwise join() would
    // hang.
    stop = true;
    other.join();
    EXPECT_EQ(done, rounds);
}

TEST_F(real_clock_kit, an_event_due_before_the_one_the_scheduler_sleeps_for_wakes_it) {
    // The scheduler sleeps until its first event, and only a new first one wakes it. Were that
    // wrong, the short events would wait for the guard's 5 s.
    std::vector<int> ran;
    const auto on_main = [&](int k) { return [&, k] { rt.post([&, k] { ran.push_back(k); }); }; };
    std::promise<void> finished;
    std::thread guard{[&, done = finished.get_future()] {
        if (done.wait_for(std::chrono::seconds{5}) == std::future_status::timeout) on_main(0)();
    }};
    // The scheduler has run an event and sleeps for the hour when the others come.
    rt.at(0, on_main(-1));
    rt.run_until([&] { return !ran.empty(); });
    // Each event finds the scheduler asleep again.
    const auto schedule = [&](double ms, std::function<void()> event) {
        rt.at(ms, std::move(event));
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    };
    schedule(3600000, [] {});
    schedule(7200000, [] {});
    schedule(40, on_main(2));
    schedule(20, on_main(1));
    // An event that schedules one before the hour's, from the scheduler thread, which sends itself
    // no wake: it must read its events again before it sleeps.
    schedule(60, [&] { rt.at(10, on_main(3)); });
    rt.run_until([&] { return ran.back() == 3 || ran.back() == 0; });
    finished.set_value();
    guard.join();
    EXPECT_THAT(ran, ElementsAre(-1, 1, 2, 3));
}

TEST_F(real_clock_kit, run_until_sleeps_between_handed_over_tasks_and_returns_after_the_one_that_ends_it) {
    // Quiet stretches between the tasks: a run_until that returned at a deadline instead of after
    // the last task would leave tasks unrun.
    std::vector<int> ran;
    std::atomic<bool> done{false};
    std::thread other{[&] {
        for (int k = 1; k <= 3; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds{30});
            rt.post([&, k] {
                ran.push_back(k);
                if (k == 3) done = true;
            });
        }
    }};
    rt.run_until([&] { return done.load(); });
    other.join();
    EXPECT_THAT(ran, ElementsAre(1, 2, 3));
}

TEST_F(real_clock_kit, ticks_run_on_the_scheduler_thread_while_the_main_thread_works_and_stop_does_not_wait) {
    make();
    // The tick holds on until the main thread lets it go; stop() meanwhile returns at once.
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    // The probe gives up this hook before calling it, so entered is set once. Setting a promise
    // twice throws, and the re-arming ticks further down must not block.
    rec.during_tick = [&] {
        entered.set_value();
        released.wait();
    };
    box->send("start", {1});
    // From here the tick is known to be inside the hook. It has already released the record's
    // mutex, so the note below can take it.
    entered.get_future().wait();
    box->send("note", {1}); // the main thread is free while the tick runs
    box->send("halt");
    EXPECT_EQ(rec.ticks, 0) << "the tick is still running";
    release.set_value();
    while (rec.ticks == 0)
        std::this_thread::yield();
    {
        std::lock_guard lock{rec.mutex};
        // The tick stores its thread id before entering the hook, so entry 0 is its own and the
        // note's comes after.
        EXPECT_NE(rec.threads.at(0), std::this_thread::get_id());
        EXPECT_THAT(rec.calls, ElementsAre("note 1"));
    }

    box->send("start", {1, 1}); // keeps re-arming every millisecond
    rt.advance(20);
    box->send("halt");
    rt.advance(100); // a tick the scheduler had already taken up may still finish, late on a loaded machine
    const int after_stop = rec.ticks;
    rt.advance(20);
    EXPECT_EQ(rec.ticks, after_stop) << "no tick long after stop() returned";
}

} // namespace
