// The object serialises its own work: every action it hands to Min takes its work lock, what an
// action throws becomes an error line, a tick that comes after the box has closed does nothing,
// and a '%' in posted text reaches the console as a '%'.
#include "host/console.h"
#include "host/work_lock.h"
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

extern "C" void ext_main(void* r);

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const char* const one_display = R"({"ports":[
  {"name":"Floor Norva","device":{"kind":"display","code":"KF","firmware":"2.0.1"}}]})";

TEST(work_lock, every_handler_setter_tick_and_queue_run_of_the_object_takes_it) {
    support::rig_fixture f{one_display};
    norva& o = f.obj();
    const auto entered = [&](auto&& run) {
        const auto before = o.m_work.entries();
        run();
        return o.m_work.entries() > before;
    };

    std::vector<std::string> unlocked;
    for (auto* m : o.messages())
        if (!entered([&] { (*m)({}); })) unlocked.push_back("message " + m->name());
    for (auto* a : o.attributes())
        if (c74::min::hosting::has_setter(*a) && !entered([&] { a->set(a->get_atoms()); }))
            unlocked.push_back("setter of " + a->name());
    const auto timers = c74::min::hosting::timers(o);
    for (std::size_t i = 0; i < timers.size(); ++i)
        if (!entered([&] { timers[i]->tick(); })) unlocked.push_back("timer " + std::to_string(i));
    const auto queues = c74::min::hosting::queues(o);
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (!entered([&] { c74::min::hosting::run_now(*queues[i]); }))
            unlocked.push_back("queue " + std::to_string(i));

    EXPECT_THAT(unlocked, IsEmpty()) << "write each of these as locked(MIN_FUNCTION { ... })";
    EXPECT_EQ(timers.size(), 3u);
    EXPECT_EQ(queues.size(), 1u);
}

// A small object with the same pattern, whose tick and queue run throw.
class thrower : public c74::min::object<thrower> {
public:
    MIN_DESCRIPTION{"Throws from its tick and its queue run."};
    MIN_TAGS{"test"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{""};

    host::console cerr{object<thrower>::cerr};
    host::work_lock m_work{cerr};
    c74::min::function locked(c74::min::function action) const { return m_work.locked(std::move(action)); }

    // clang-format off
    c74::min::timer<> ticker{this, locked(MIN_FUNCTION { throw std::runtime_error{"tick went wrong"}; })};
    c74::min::queue<> runner{this, locked(MIN_FUNCTION { throw 42; })};
    c74::min::message<> go{this, "go", "start both", locked(MIN_FUNCTION {
                               ticker.delay(10);
                               runner.set();
                               return {};
                           })};
    // clang-format on

    explicit thrower(const c74::min::atoms& = {}) {}
};

TEST(work_lock, what_a_tick_or_a_queue_run_throws_becomes_an_error_line) {
    runtime::runtime rt{runtime::clock_mode::virtual_time};
    std::vector<std::string> errors;
    rt.on_console([&](const c74::min::object_base&, c74::min::line_kind kind, const std::string& text) {
        if (kind == c74::min::line_kind::error) errors.push_back(text);
    });
    c74::min::wrap_as_max_external<thrower>("thrower", "tests/korvane.norva/thrower.cpp", nullptr);
    auto box = rt.create_box("thrower");
    box->send("go");
    EXPECT_NO_THROW(rt.advance(20));
    EXPECT_THAT(errors, ElementsAre("unexpected failure", "unexpected failure: tick went wrong"));
}

TEST(work_lock, a_percent_sign_in_posted_text_reaches_the_console_as_it_is) {
    support::rig_fixture f{R"({"ports":[{"name":"Stage 100% Norva","direction":"out"}]})"};
    f.send("fw_latest 2.0%s");
    f.send("status");
    EXPECT_THAT(f.posts(), Contains("legacy fallback will read: UPDATE FIRMWARE TO 2.0%s"));
    EXPECT_THAT(f.posts(), Contains(HasSubstr("\"Stage 100% Norva\"")));
    EXPECT_THAT(host::printf_escaped("%d%%"), "%%d%%%%");
}

TEST(work_lock, a_tick_taken_up_by_the_scheduler_as_the_box_closes_finds_the_object_gone_real_clock) {
    runtime::runtime rt{runtime::clock_mode::real};
    auto sim = std::make_shared<sim::system>(sim::parse_rig(one_display));
    midi::set_system(sim);
    std::atomic<int> lines_after_close{0};
    std::atomic<bool> closed{false};
    rt.on_console([&](const c74::min::object_base&, c74::min::line_kind, const std::string&) {
        if (closed) ++lines_after_close;
    });
    ext_main(nullptr);
    auto box = rt.create_box("korvane.norva @poll 100");
    auto& o = static_cast<norva&>(box->object());
    {
        // The scheduler takes the tick up and waits for the lock we hold; the box closes meanwhile
        // (its destructor takes the same lock on this thread) and stop() does not wait for the tick.
        auto lock = o.m_work.hold();
        o.m_polling = true;
        o.m_poll_timer.delay(0);
        while (c74::min::hosting::pending(o.m_poll_timer))
            std::this_thread::yield();
        box.reset();
        closed = true;
    }
    // The runtime's scheduler finishes the tick before it goes: it must not have touched anything.
    rt.advance(20);
    EXPECT_EQ(lines_after_close, 0);
    EXPECT_EQ(sim->open_handles(), 0);
    midi::set_system(nullptr);
}

} // namespace
