// The kit and runtime: timers, the main-thread queue, deferral from other threads, box text.
#include "platform/runtime/message_line.h"
#include "platform/runtime/runtime.h"
#include "tests/kit/probe_object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace kit_test;
using ::testing::ElementsAre;

// Checks a probe object's registration, box text, console and outlet output, timers, queue and
// deferral from other threads. The fixture keeps a record that the probe's handlers write to
// through g_record; each test makes a box, sends messages or calls members, and reads the results.
// With the virtual clock the test thread moves time itself, so tick times are exact. The last test
// uses the real clock and polls for the first tick.
struct console_line {
    c74::min::line_kind kind;
    std::string text;
};

class kit : public ::testing::Test {
protected:
    explicit kit(runtime::clock_mode mode = runtime::clock_mode::virtual_time)
        : rt{mode} {
        // The probe's level setter already writes through g_record while the object is being
        // constructed, so the pointer is set before a box can exist.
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
    // An unchecked cast: call it after make(), and with a box of class probe.
    probe& obj() { return static_cast<probe&>(box->object()); }

    // Declared first so that it is destroyed last; the box and the runtime, whose handlers write
    // to it, go before it.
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
    EXPECT_THAT(names, ElementsAre("note", "alias", "start", "halt", "poke", "say"));
    EXPECT_EQ(obj().attributes().size(), 2u);
    EXPECT_EQ(obj().outlets().size(), 1u);
    EXPECT_EQ(c74::min::external_name_from_file("/x/source/projects/korvane.norva/korvane.norva.cpp"),
              "korvane.norva");
}

TEST_F(kit, box_arguments_are_applied_after_the_constructor) {
    make("probe plain 7 @level 9 @enabled 1");
    EXPECT_EQ(rec.constructed_with_level, 3);
    EXPECT_EQ(obj().level, 9);
    EXPECT_TRUE(obj().enabled);
    // The default 3 also passes through the setter, but before construction ends, when the probe
    // files it under defaults. Only the 9 from the box text lands in calls.
    EXPECT_THAT(rec.calls, ElementsAre("set level 9"));
}

TEST_F(kit, unknown_messages_and_classes_are_reported) {
    make();
    box->send("nonsense");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].kind, c74::min::line_kind::error);
    EXPECT_EQ(lines[0].text, "doesn't understand \"nonsense\"");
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
    // say also sends an empty list, which leaves no entry.
    EXPECT_THAT(outlets, ElementsAre("0: said 3 words"));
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
    // 50 + 99 = 149, past the first delay's end at 100 and one short of the second's at 150.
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
    // 10 is the first delay and 25 the re-arm interval, giving ticks at 10, 35 and 60; the one
    // armed for 85 is what halt cancels.
    box->send("start", {10, 25});
    rt.advance(60);
    EXPECT_THAT(rec.tick_times, ElementsAre(10, 35, 60));
    box->send("halt");
    rt.advance(1000);
    EXPECT_EQ(rec.ticks, 3);
}

TEST_F(kit, destroying_the_object_cancels_its_pending_tick_and_queue_run) {
    make();
    box->send("start", {10});
    box->send("poke");
    // Destroyed with the tick and the run both outstanding; rec stays alive to be read afterwards.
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
    obj().runner.set();
    obj().runner.unset();
    rt.run_pending();
    EXPECT_EQ(rec.runs, 1) << "unset cancels a pending run";
}

TEST_F(kit, messages_from_another_thread_are_deferred_in_arrival_order) {
    make();
    std::thread other{[this] {
        box->send("note", {1});
        box->send("note", {2});
        box->send("note", {3});
    }};
    other.join();
    EXPECT_TRUE(rec.calls.empty());
    rt.run_pending();
    EXPECT_THAT(rec.calls, ElementsAre("note 1", "note 2", "note 3"));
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
    // The setter runs once, with the last value: 5 and 6 are superseded while they wait.
    EXPECT_THAT(rec.calls, ElementsAre("set level 7"));
}

// The fixture on the real clock, where the test cannot step time exactly and ticks arrive from
// another thread.
class real_clock_kit : public kit {
protected:
    real_clock_kit()
        : kit{runtime::clock_mode::real} {}
};

TEST_F(real_clock_kit, ticks_run_on_the_scheduler_thread_and_none_runs_after_stop) {
    make();
    box->send("start", {1});
    // Polls for up to 1000 steps of 2 ms, about two seconds, and leaves as soon as a tick is
    // counted.
    for (int i = 0; i < 1000 && rec.ticks == 0; ++i)
        rt.advance(2);
    {
        std::lock_guard lock{obj().work_mutex()};
        // start had no second argument, so m_rearm is 0 and the tick does not repeat.
        ASSERT_EQ(rec.ticks, 1);
        EXPECT_NE(rec.threads.at(0), std::this_thread::get_id());
    }
    box->send("start", {1, 1}); // keeps re-arming every millisecond
    rt.advance(20);
    box->send("halt");
    const int after_stop = rec.ticks;
    rt.advance(20);
    EXPECT_EQ(rec.ticks, after_stop) << "no tick after stop() returned";
}

} // namespace
