// Listing, hot-plug, faults, input filters, dead handles and the close guarantee.
#include "tests/sim/sim_test_kit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace sim_test;
using testing::ElementsAre;
using testing::IsEmpty;

// Unstated settings matter here: a port has both directions, is hardware and is plugged in unless
// its entry says otherwise. "Later" is the one absent at the start, and its model, manufacturer
// and display name differ so that a mix-up between them would show.
const char* const mixed_rig = R"({"ports":[
  {"name":"Both"},
  {"name":"InOnly","direction":"in"},
  {"name":"OutOnly","direction":"out"},
  {"name":"Virtual","hardware":false},
  {"name":"Later","plugged":false,"model":"M","manufacturer":"Mk","display":"D"}]})";

// A template because input and output ports are separate types that share `port_name`. The order
// of the listing is kept, since the tests compare it.
template <class Port>
std::vector<std::string> names(const std::vector<Port>& ports) {
    std::vector<std::string> out;
    for (const auto& p : ports)
        out.push_back(p.port_name);
    return out;
}

// Turns an expected exception into text that can be compared. When nothing is thrown the result is
// "(no error)", so a missing failure appears as a readable mismatch. Exceptions not derived from
// `std::exception` pass through.
std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

struct listing_case {
    bool track_hardware, track_virtual;
    std::vector<std::string> inputs, outputs;
};

class listing : public testing::TestWithParam<listing_case> {};

// "Later" is in no expected list because it is not plugged in. A port with both directions appears
// on both sides.
TEST_P(listing, present_ports_in_rig_order_by_side_and_tracking) {
    sim::system s{sim::parse_rig(mixed_rig)};
    midi::observer_configuration c;
    c.track_hardware = GetParam().track_hardware;
    c.track_virtual = GetParam().track_virtual;
    const auto o = s.make_observer(c);
    EXPECT_EQ(names(o->get_input_ports()), GetParam().inputs);
    EXPECT_EQ(names(o->get_output_ports()), GetParam().outputs);
}

// The two flags select independently: hardware alone, both, virtual alone, and neither, which
// lists nothing.
INSTANTIATE_TEST_SUITE_P(
    table, listing,
    testing::Values(listing_case{true, false, {"Both", "InOnly"}, {"Both", "OutOnly"}},
                    listing_case{true, true, {"Both", "InOnly", "Virtual"}, {"Both", "OutOnly", "Virtual"}},
                    listing_case{false, true, {"Virtual"}, {"Virtual"}}, listing_case{false, false, {}, {}}));

TEST(ports, a_plugged_port_is_listed_at_its_rig_place_with_its_names) {
    sim::system s{sim::parse_rig(mixed_rig)};
    const auto o = s.make_observer({});
    // The observer was made before the plug and still lists the port afterwards, so a listing
    // reflects the present state and not that of its creation. "Virtual" stays out because the
    // default configuration tracks hardware only.
    s.plug("Later");
    EXPECT_THAT(names(o->get_output_ports()), ElementsAre("Both", "OutOnly", "Later"));
    const auto later = o->get_input_ports().back();
    EXPECT_EQ(later.port_name, "Later");
    EXPECT_EQ(later.device_name, "M");
    EXPECT_EQ(later.display_name, "D");
    EXPECT_EQ(later.manufacturer, "Mk");
    EXPECT_EQ(later.api, "sim");
    // Unlike an observer's listing, this one is not filtered by side or by tracking: "Virtual" and
    // the one-way ports are all in it.
    EXPECT_THAT(s.port_names(), ElementsAre("Both", "InOnly", "OutOnly", "Virtual", "Later"));
}

TEST(ports, hot_plug_tells_each_side_to_observers_that_track_the_port) {
    sim::system s{sim::parse_rig(mixed_rig)};
    std::vector<std::string> events;
    const auto recording = [&](bool track_virtual) {
        midi::observer_configuration c;
        // `who` is local to this lambda while the callbacks run long after it has returned, so
        // they capture it by value. `events` belongs to the test and is captured by reference.
        const std::string who = track_virtual ? "virtual " : "hardware ";
        c.track_virtual = track_virtual;
        // Each observer tracks one kind only, so an event reported to the wrong observer would
        // carry the wrong prefix.
        c.track_hardware = !track_virtual;
        c.input_added = [&, who](const midi::input_port& p) { events.push_back(who + "in+ " + p.port_name); };
        c.input_removed = [&, who](const midi::input_port& p) {
            events.push_back(who + "in- " + p.port_name);
        };
        c.output_added = [&, who](const midi::output_port& p) {
            events.push_back(who + "out+ " + p.port_name);
        };
        c.output_removed = [&, who](const midi::output_port& p) {
            events.push_back(who + "out- " + p.port_name);
        };
        return s.make_observer(c);
    };
    auto hardware = recording(false);
    const auto virtual_only = recording(true);
    const auto quiet = s.make_observer({}); // no callbacks: never told

    // Taken while "OutOnly" is still present. The hardware outputs are "Both" and "OutOnly", so
    // `before[1]` is the port removed below.
    const auto before = hardware->get_output_ports();
    std::vector<midi::output_port> removed;
    midi::observer_configuration keep;
    // With default tracking this observer is not told of the virtual port leaving, which is why
    // exactly one removal is recorded.
    keep.output_removed = [&](const midi::output_port& p) { removed.push_back(p); };
    const auto keeper = s.make_observer(keep);

    s.plug("Later");
    s.plug("Later"); // already there: nothing to tell
    s.unplug("OutOnly");
    s.unplug("Virtual");
    s.unplug("Virtual");
    // Input comes before output for a port that has both sides, and "OutOnly" yields a single
    // event. The repeated plug and unplug add nothing.
    EXPECT_THAT(events, ElementsAre("hardware in+ Later", "hardware out+ Later", "hardware out- OutOnly",
                                    "virtual in- Virtual", "virtual out- Virtual"));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], before[1]) << "a removed port is described as it was listed";

    events.clear();
    // Destroying an observer ends its callbacks. `virtual_only` is still alive but does not track
    // "OutOnly", so the list stays empty.
    hardware.reset();
    s.plug("OutOnly");
    EXPECT_THAT(events, IsEmpty());
}

TEST(ports, directives_on_unknown_names_throw_invalid_argument) {
    sim::system s{sim::parse_rig(mixed_rig)};
    const std::vector<std::function<void()>> directives = {
        [&] { s.plug("Nope"); },           [&] { s.unplug("Nope"); },
        [&] { s.silence("Nope"); },        [&] { s.revive("Nope"); },
        [&] { s.reboot("Nope"); },         [&] { s.send_from_port("Nope", {0x90, 1, 2}); },
        [&] { s.fail_open("Nope", "x"); }, [&] { s.fail_send("Nope", "x"); },
        [&] { s.received("Nope"); },       [&] { s.display("Nope"); }};
    // Each directive runs twice, first for the exception type and then for its text, so the first
    // failure must leave nothing behind that changes the second.
    for (const auto& d : directives) {
        EXPECT_THROW(d(), std::invalid_argument);
        EXPECT_EQ(error_of(d), "no port named \"Nope\" in the rig");
    }
}

TEST(ports, listing_fault_throws_from_construction_and_listing_until_cleared) {
    sim::system s{sim::parse_rig(mixed_rig)};
    const auto o = s.make_observer({});
    // The fault reaches the observer that already exists as well as the attempt to make a new one.
    // It lasts until the second `fail_listing` call, after which the old observer works again and
    // lists the inputs "Both" and "InOnly".
    s.fail_listing("MIDI server gone");
    EXPECT_EQ(error_of([&] { s.make_observer({}); }), "MIDI server gone");
    EXPECT_EQ(error_of([&] { o->get_input_ports(); }), "MIDI server gone");
    EXPECT_EQ(error_of([&] { o->get_output_ports(); }), "MIDI server gone");
    s.fail_listing("");
    EXPECT_EQ(o->get_input_ports().size(), 2u);
}

TEST(ports, opening_fails_for_absent_ports_missing_sides_and_injected_faults) {
    sim::system s{sim::parse_rig(mixed_rig)};
    const auto out = s.make_output({});
    const auto in = s.make_input({});
    // A description holding nothing but a name is enough to open a port here, so names that no
    // listing would offer can be tried.
    const auto output = [](const std::string& name) {
        midi::output_port p;
        p.port_name = name;
        return p;
    };
    const auto input = [](const std::string& name) {
        midi::input_port p;
        p.port_name = name;
        return p;
    };
    // A port that is known but unplugged and one that is not in the rig give the same message. A
    // missing side is reported only for a port that is present.
    EXPECT_EQ(error_of([&] { out->open_port(output("Later"), "t"); }), "port \"Later\" is not present");
    EXPECT_EQ(error_of([&] { out->open_port(output("Unknown"), "t"); }), "port \"Unknown\" is not present");
    EXPECT_EQ(error_of([&] { out->open_port(output("InOnly"), "t"); }), "port \"InOnly\" has no output");
    EXPECT_EQ(error_of([&] { in->open_port(input("OutOnly"), "t"); }), "port \"OutOnly\" has no input");

    s.fail_open("Both", "device busy");
    EXPECT_EQ(error_of([&] { out->open_port(output("Both"), "t"); }), "device busy");
    EXPECT_EQ(error_of([&] { in->open_port(input("Both"), "t"); }), "device busy");
    // A failed open leaves no handle behind, and the same two objects can open the port once the
    // fault is gone.
    EXPECT_EQ(s.open_handles(), 0);
    s.fail_open("Both", "");
    out->open_port(output("Both"), "t");
    in->open_port(input("Both"), "t");
    // One output and one input are open, and each counts separately even though both are on the
    // same port.
    EXPECT_EQ(s.open_handles(), 2);
    // Opening twice is an error, even for the same port; `close_port` has to come first.
    EXPECT_EQ(error_of([&] { out->open_port(output("Both"), "t"); }), "midi_out: a port is already open");
    out->close_port();
    in->close_port();
    EXPECT_EQ(s.open_handles(), 0);
}

TEST(ports, sending_records_and_reports_each_message_unless_it_fails) {
    sim::system s{sim::parse_rig(mixed_rig)};
    std::vector<std::string> sent;
    // Called for messages that were accepted. The failed sends below must appear neither here nor
    // in `received`.
    s.on_host_sent = [&](const std::string& port, const sim::bytes& b) {
        sent.push_back(port + ": " + hex(b));
    };
    auto c = connect(s, "Both");
    c.send("F0 01 F7");
    c.send("FA");
    s.fail_send("Both", "cable pulled");
    EXPECT_EQ(error_of([&] { c.send("FC"); }), "cable pulled");
    // The injected send fault is still active, yet the empty message is reported, so that check
    // comes before the fault.
    EXPECT_EQ(error_of([&] { c.out->send_message(nullptr, 0); }), "midi_out: empty message");
    s.fail_send("Both", "");
    c.out->close_port();
    // The send fault was lifted just before, so this error comes from the closed handle alone.
    EXPECT_EQ(error_of([&] { c.send("FC"); }), "midi_out: no port is open");

    EXPECT_THAT(sent, ElementsAre("Both: F0 01 F7", "Both: FA"));
    EXPECT_EQ(s.received("Both"), (std::vector<sim::bytes>{hex("F0 01 F7"), hex("FA")}));
    s.clear_received();
    EXPECT_THAT(s.received("Both"), IsEmpty());
}

TEST(ports, a_port_sends_to_every_input_open_on_it_after_the_scheduler_runs) {
    fake_clock clock;
    sim::system s{sim::parse_rig(mixed_rig), clock.scheduler()};
    std::vector<std::string> port_sent;
    s.on_port_sent = [&](const std::string& port, const sim::bytes& b) {
        port_sent.push_back(port + ": " + hex(b));
    };
    auto a = connect(s, "Both");
    auto b = connect(s, "Both");
    s.send_from_port("Both", hex("90 3C 7F"));
    s.send_from_port("OutOnly", hex("90 3C 7F")); // an output-only port cannot send to the host
    s.send_from_port("Later", hex("90 3C 7F"));   // nor can an absent one
    // With a scheduler, delivery waits for the clock to run. Advancing by 0 is enough, because the
    // messages are due at once.
    EXPECT_THAT(a.messages(), IsEmpty());
    clock.advance(0);
    EXPECT_THAT(a.messages(), ElementsAre("90 3C 7F"));
    EXPECT_THAT(b.messages(), ElementsAre("90 3C 7F"));
    // One report per message, not per listener, although two inputs heard it. The two sends that
    // could not reach the host are not reported and do not throw.
    EXPECT_THAT(port_sent, ElementsAre("Both: 90 3C 7F"));
}

struct filter_case {
    bool sysex, timing, sensing;
    std::vector<std::string> heard;
};

class input_filters : public testing::TestWithParam<filter_case> {};

TEST_P(input_filters, drop_what_the_configuration_ignores) {
    // No scheduler is given, so deliveries are complete when `send_from_port` returns and the test
    // needs no clock.
    sim::system s{sim::parse_rig(mixed_rig)};
    midi::input_configuration c;
    c.ignore_sysex = GetParam().sysex;
    c.ignore_timing = GetParam().timing;
    c.ignore_sensing = GetParam().sensing;
    auto link = connect(s, "Both", c);
    for (const auto* m : {"F0 7E 10 F7", "F8", "FE", "90 3C 7F", "FA"})
        s.send_from_port("Both", hex(m));
    EXPECT_EQ(link.messages(), GetParam().heard);
}

// A true flag drops its kind: F0 messages for sysex, F8 for timing, FE for sensing. The note and
// FA are heard in every row, so ignoring timing does not remove the start message.
INSTANTIATE_TEST_SUITE_P(
    table, input_filters,
    testing::Values(filter_case{true, true, true, {"90 3C 7F", "FA"}},
                    filter_case{false, true, true, {"F0 7E 10 F7", "90 3C 7F", "FA"}},
                    filter_case{true, false, true, {"F8", "90 3C 7F", "FA"}},
                    filter_case{true, true, false, {"FE", "90 3C 7F", "FA"}},
                    filter_case{false, false, false, {"F0 7E 10 F7", "F8", "FE", "90 3C 7F", "FA"}}));

TEST(ports, handles_opened_before_an_unplug_stay_dead_after_the_port_returns) {
    fake_clock clock;
    sim::system s{sim::parse_rig(mixed_rig), clock.scheduler()};
    const auto o = s.make_observer({});
    // Kept from before the unplug, to show below that a description from an old listing cannot
    // open the port once it has returned.
    const auto old_out = port_named(o->get_output_ports(), "Both");
    auto old = connect(s, "Both");
    s.send_from_port("Both", hex("90 01 02")); // in flight while the port goes
    s.unplug("Both");
    // The message sent before the unplug falls due now, and must be lost. The empty check after
    // the replug covers both this one and the one sent later.
    clock.advance(0);
    EXPECT_EQ(error_of([&] { old.send("FA"); }), "port \"Both\" has gone");

    s.plug("Both");
    s.send_from_port("Both", hex("90 03 04"));
    clock.advance(0);
    EXPECT_THAT(old.messages(), IsEmpty());
    EXPECT_EQ(error_of([&] { old.send("FA"); }), "port \"Both\" has gone");
    // The two are the input and the output of `old`.
    EXPECT_EQ(s.open_handles(), 2) << "dead handles are open until closed";

    const auto out = s.make_output({});
    EXPECT_EQ(error_of([&] { out->open_port(old_out, "t"); }), "port \"Both\" is not present");
    auto fresh = connect(s, "Both");
    fresh.send("FA");
    s.send_from_port("Both", hex("90 05 06"));
    clock.advance(0);
    EXPECT_THAT(fresh.messages(), ElementsAre("90 05 06"));
    // Just the message from `fresh` is recorded; the attempts through the dead handle left no
    // trace.
    EXPECT_EQ(s.received("Both"), std::vector<sim::bytes>{hex("FA")});
}

// An input whose callback blocks until the test lets it go.
struct blocking_input {
    // `entered` tells the test that the callback is running, and `release` lets it finish.
    std::promise<void> entered, release;
    // Initialised from `release`, so it has to be declared after it.
    std::shared_future<void> released{release.get_future().share()};
    // Atomic because the callback counts on the sending thread while the test reads on its own.
    std::atomic<int> calls{0};
    // Declared last and so destroyed first, while the promises and the counter that the callback
    // uses still exist.
    std::unique_ptr<midi::backend::midi_in_api> in;

    blocking_input(sim::system& s) {
        auto c = hearing_everything();
        // The callback holds `this`, so the object has to stay where it was built.
        c.on_message = [this](const midi::message&) {
            // Only the first call signals and blocks. A second `set_value` on the same promise
            // would throw.
            if (calls++ == 0) {
                entered.set_value();
                released.wait();
            }
        };
        in = s.make_input(c);
        const auto o = s.make_observer({});
        in->open_port(port_named(o->get_input_ports(), "Both"), "t");
    }
};

class close_waits : public testing::TestWithParam<bool> {};

TEST_P(close_waits, for_a_delivery_in_progress_and_nothing_is_delivered_after) {
    const bool destroy = GetParam();
    sim::system s{sim::parse_rig(mixed_rig)};
    blocking_input b{s};
    // Without a scheduler the callback runs inside `send_from_port`, which therefore blocks until
    // the release and needs a thread of its own.
    std::thread port{[&] { s.send_from_port("Both", {0x90, 1, 2}); }};
    // The close must start while a delivery is in progress, so the test waits until the callback
    // has been entered.
    b.entered.get_future().wait();

    std::atomic<bool> closed{false};
    std::thread closer{[&] {
        if (destroy)
            b.in.reset();
        else
            b.in->close_port();
        closed = true;
    }};
    // Gives a close that does not wait the time to return and set `closed`. One that waits cannot
    // finish before the release, however the threads are scheduled, so the pause causes no false
    // failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(closed) << "close returned while its callback was still running";
    // Must come before the joins: both threads are held up by the blocked callback, and joining
    // first would hang.
    b.release.set_value();
    closer.join();
    port.join();
    EXPECT_TRUE(closed);

    s.send_from_port("Both", {0x90, 3, 4});
    // The send after the close found no open input, so the count is still that of the first
    // delivery.
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(s.open_handles(), 0);
}

// False closes the port and keeps the object, true destroys it with the port still open. Both must
// wait for the callback.
INSTANTIATE_TEST_SUITE_P(close_or_destroy, close_waits, testing::Bool());

TEST(ports, a_callback_may_close_its_own_input) {
    sim::system s{sim::parse_rig(mixed_rig)};
    // Declared before the configuration because the callback refers to it; it is filled in later,
    // before any message can arrive.
    std::unique_ptr<midi::backend::midi_in_api> in;
    int calls = 0;
    auto c = hearing_everything();
    c.on_message = [&](const midi::message&) {
        ++calls;
        // Closing waits for a delivery in progress, but here that delivery is the caller itself,
        // so waiting for it would never end.
        in->close_port();
    };
    in = s.make_input(c);
    in->open_port(port_named(s.make_observer({})->get_input_ports(), "Both"), "t");
    s.send_from_port("Both", {0x90, 1, 2});
    // The input closed itself during the first message, so this one must not be counted.
    s.send_from_port("Both", {0x90, 1, 2});
    EXPECT_EQ(calls, 1);
}

} // namespace
