// Auto-connect on simulated rigs: which ports become devices, in which order, and what the console
// and the status outlet say about it.
#include "tests/support/fixture.h"

#include "platform/runtime/message_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The MIDI Identity Request, with 7F addressing every device. Messages are compared with it whole,
// so other traffic to a port is not counted.
const sim::bytes identity_request = support::hex("F0 7E 7F 06 01 F7");

// Gives the simulated times in ms at which the port received the request, so a test can check how
// many there were as well as when they came.
std::vector<double> identity_requests_at(const support::rig_fixture& f, const std::string& port) {
    std::vector<double> times;
    for (const auto& m : f.received(port))
        if (m.bytes == identity_request) times.push_back(m.at);
    return times;
}

// Five ports give four devices. "Synth" is passed over and takes no index, so "PlayAUDIO12 Port 1"
// is [1] and "Pellan 2" is [2]. The two probe candidates take an index as well, but are announced
// on the console only.
TEST(auto_connect, announces_every_device_in_output_order) {
    support::rig_fixture f{R"({"ports":[
        {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
         "device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
        {"name":"Synth"},
        {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display"}},
        {"name":"Pellan 2","model":"PlayAUDIO12"},
        {"name":"PlayAUDIO1U"}]})",
                           "@poll 0"};
    f.send("bang");

    EXPECT_THAT(
        f.posts(),
        ElementsAre("auto-connect: [0] out \"Floor Norva\" <-> in \"Floor Norva\" — identity request sent "
                    "(direct USB: hot-plug via CoreMIDI, heartbeat off)",
                    "auto-connect: [1] probing candidate \"PlayAUDIO12 Port 1\" [PlayAUDIO12] "
                    "(factory-named host port) — identity request sent",
                    "auto-connect: [2] out \"Pellan 2\" <-> in \"Pellan 2\" — identity request sent "
                    "(hosted port: liveness heartbeat on)",
                    "auto-connect: [3] probing candidate \"PlayAUDIO1U\" (factory-named host port) — "
                    "identity request sent",
                    "auto-connect: 2 factory-named host port(s) opened as probe candidates — Pellans "
                    "behind them will identify within one probe cycle"));
    // The status outlet leaves out the candidates, hence auto 0 and auto 2 with a gap. No time has
    // passed since the bang, so no device has identified itself: all four opened ports count under
    // pellan_count and the other counts are 0.
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("auto 0 \"Floor Norva\"", "auto 2 \"Pellan 2\"", "pellan 1", "norva_count 0",
                            "zumi_count 0", "varnel_duo_count 0", "pellan_count 4"));
    EXPECT_THAT(f.errors(), IsEmpty());

    ASSERT_EQ(f.record_count(), 4u);
    const std::vector<std::string> names{"Floor Norva", "PlayAUDIO12 Port 1", "Pellan 2", "PlayAUDIO1U"};
    // "Pellan 2" is hosted because of its model, PlayAUDIO12, although its name does not say so.
    // "PlayAUDIO1U" has no model in the rig and is hosted by its name alone.
    const std::vector<bool> hosted{false, true, true, true};
    for (std::size_t i = 0; i < f.record_count(); ++i) {
        EXPECT_EQ(f.record(i).name, names[i]);
        EXPECT_EQ(f.record(i).hosted, hosted[i]) << names[i];
    }

    // Requests to several devices need not go out in the same millisecond (the scan test sees two
    // of them 13 ms apart), so all four get time to arrive. With polling off, no later round adds
    // to the count.
    f.advance(100);
    for (const auto& name : names)
        EXPECT_EQ(identity_requests_at(f, name).size(), 1u) << name;
    // No message of any kind, not just no identity request.
    EXPECT_THAT(f.received("Synth"), IsEmpty());
}

// Rigs built by hand: a rig file cannot name two ports alike, but a MIDI layer can list them.
sim::rig ports_named(std::initializer_list<std::pair<const char*, sim::direction>> ports) {
    sim::rig rig;
    for (const auto& [name, dir] : ports) {
        // Only name and direction are set. Without a model, a port called "Pellan" is taken for a
        // direct USB device, which is why the expected line in pellan_0 says so.
        sim::port_setup port;
        port.name = name;
        port.dir = dir;
        rig.ports.push_back(port);
    }
    return rig;
}

constexpr auto in = sim::direction::in;
constexpr auto out = sim::direction::out;

// A rig with everything one bang should make of it. Handles are counted apart from devices, since
// a port that was opened but never paired would show only there: one device must mean exactly two
// handles.
struct pairing_case {
    const char* what;
    sim::rig rig;
    std::vector<std::string> posts;
    std::size_t devices;
    int open_handles;
};

// GoogleTest finds this by its name and argument, so it has to stay in the namespace of
// pairing_case. Without it a failure would print the bytes of the struct instead of the case's
// description.
void PrintTo(const pairing_case& c, std::ostream* os) {
    *os << c.what;
}

class pairing : public testing::TestWithParam<pairing_case> {};

TEST_P(pairing, pairs_an_output_only_with_an_input_of_exactly_its_name) {
    const pairing_case& c = GetParam();
    support::rig_fixture f{c.rig, "@poll 0"};
    f.send("bang");
    // The whole console is compared, so an extra line fails the case as surely as a missing one.
    EXPECT_THAT(f.posts(), ElementsAreArray(c.posts));
    EXPECT_EQ(f.record_count(), c.devices);
    EXPECT_EQ(f.sim().open_handles(), c.open_handles);
}

// Carries no [index], because a refused output becomes no device and uses up no number.
const std::string refused_pellan =
    "auto-connect: output \"Pellan\" matched but no INPUT with the same name is "
    "available — skipping (refusing to cross-wire)";
const std::string pellan_0 = "auto-connect: [0] out \"Pellan\" <-> in \"Pellan\" — identity request sent "
                             "(direct USB: hot-plug via CoreMIDI, heartbeat off)";

// With two outputs and one input, the first output takes the input as [0] and the second is
// refused, not given the same input again. "USB HST" opens nothing, though "HST 3" is a probe
// candidate in the outcome cases below: having HST somewhere in the name is not enough. Test names
// are built from the index because GoogleTest allows no blanks or punctuation from the
// descriptions in them.
INSTANTIATE_TEST_SUITE_P(
    rigs, pairing,
    testing::Values(
        pairing_case{"one output, two inputs: the second input stays closed",
                     ports_named({{"Pellan", in}, {"Pellan", in}, {"Pellan", out}}),
                     {pellan_0},
                     1,
                     2},
        pairing_case{"two outputs, one input: the second output is refused",
                     ports_named({{"Pellan", out}, {"Pellan", out}, {"Pellan", in}}),
                     {pellan_0, refused_pellan},
                     1,
                     2},
        pairing_case{"case counts in the pairing",
                     ports_named({{"Pellan", out}, {"pellan", in}}),
                     {refused_pellan},
                     0,
                     0},
        pairing_case{
            "a probe candidate needs its input too",
            ports_named({{"PlayAUDIO12 Port 1", out}}),
            {"auto-connect: output \"PlayAUDIO12 Port 1\" matched but no INPUT with the same name is "
             "available — skipping (refusing to cross-wire)"},
            0,
            0},
        pairing_case{"ports of nobody's devices get no word",
                     ports_named({{"Synth", sim::direction::both}, {"USB HST", sim::direction::both}}),
                     {},
                     0,
                     0}),
    [](const auto& test_case) { return "case_" + std::to_string(test_case.index); });

// A plain TEST can share the name pairing, because the parameterised suite is registered as
// rigs/pairing.
TEST(pairing, the_first_input_of_the_name_serves_the_output) {
    support::rig_fixture f{ports_named({{"Pellan", in}, {"Pellan", in}, {"Pellan", out}}), "@poll 0"};
    f.send("bang");
    // Only the first of the two inputs sends. Had the second one been opened, nothing would reach
    // outlet 2; as it is, 90 3C 64 arrives as 144 60 100.
    f.sim().send_from_port("Pellan", support::hex("90 3C 64")); // the first port of that name
    f.advance(10);
    EXPECT_THAT(f.outlet_lines(2), ElementsAre("144 60 100"));
}

// The box arguments hold just what sets a case apart; the test itself adds "@poll 0".
struct outcome_case {
    std::string rig;
    std::string box_args;
    std::vector<std::string> status;
};

class outcome : public testing::TestWithParam<outcome_case> {};

// The pellan flag and pellan_count answer different questions: the flag needs a port matched by
// name, while the count includes candidates that are open but not yet identified.
TEST_P(outcome, reports_pellan_and_the_counts) {
    const outcome_case& c = GetParam();
    support::rig_fixture f{c.rig, c.box_args + " @poll 0"};
    f.send("bang");
    EXPECT_THAT(f.outlet_lines(1), ElementsAreArray(c.status));
}

// Two candidates give pellan 0 together with pellan_count 2. With probe_ports 0 the factory-named
// port stays closed and takes no number, so "Pellan" becomes index 0 and the count is 1.
INSTANTIATE_TEST_SUITE_P(
    rigs, outcome,
    testing::Values(
        // no ports at all
        outcome_case{
            "", "", {"pellan 0", "norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 0"}},
        // probe candidates open devices but are not Pellans yet
        outcome_case{R"({"ports":[{"name":"PlayAUDIO12 Port 1"},{"name":"HST 3"}]})",
                     "",
                     {"pellan 0", "norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 2"}},
        // name-matched ports only
        outcome_case{R"({"ports":[{"name":"PlayAUDIO12 Port 1"},{"name":"Pellan","model":"PlayAUDIO12"}]})",
                     "@probe_ports 0",
                     {"auto 0 Pellan", "pellan 1", "norva_count 0", "zumi_count 0", "varnel_duo_count 0",
                      "pellan_count 1"}}));

// Turning probing off changes which ports are opened, not how an opened one is treated: the
// PlayAUDIO12 model still makes "Pellan" hosted, with its heartbeat on. The closing line about
// probe candidates is gone as well.
TEST(auto_connect, probe_ports_off_opens_name_matches_only_and_keeps_them_hosted) {
    support::rig_fixture f{
        R"({"ports":[{"name":"PlayAUDIO12 Port 1"},{"name":"Pellan","model":"PlayAUDIO12"}]})",
        "@poll 0 @probe_ports 0"};
    f.send("bang");
    ASSERT_EQ(f.record_count(), 1u);
    EXPECT_TRUE(f.record(0).hosted);
    EXPECT_THAT(f.posts(),
                ElementsAre("auto-connect: [0] out \"Pellan\" <-> in \"Pellan\" — identity request "
                            "sent (hosted port: liveness heartbeat on)"));
}

// One failing port does not end the run. It leaves no gap in the numbering either: "Pellan 2" is
// announced as 0, not 1, and the count is 1.
TEST(auto_connect, a_port_that_fails_to_open_is_skipped) {
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 1"},{"name":"Pellan 2"}]})", "@poll 0"};
    f.sim().fail_open("Pellan 1", "port busy");
    f.send("bang");
    EXPECT_THAT(f.errors(), ElementsAre("open_device failed: port busy"));
    // An ASSERT, since record(0) below needs a record to exist.
    ASSERT_EQ(f.record_count(), 1u);
    EXPECT_EQ(f.record(0).name, "Pellan 2");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("auto 0 \"Pellan 2\"", "pellan 1", "norva_count 0",
                                               "zumi_count 0", "varnel_duo_count 0", "pellan_count 1"));
}

TEST(auto_connect, an_enumeration_failure_is_reported_and_ends_the_run) {
    // Polling is left on here, unlike in the tests around it. That is where the second error comes
    // from: the poll lists the ports on its own and fails the same way.
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 1"}]})"};
    f.sim().fail_listing("enumeration down");
    f.send("bang");
    EXPECT_THAT(f.errors(),
                ElementsAre("auto_connect failed: enumeration down", "poll enum failed: enumeration down"));
    EXPECT_THAT(f.posts(), IsEmpty());
    // Not even "pellan 0" or the counts are sent, so a patch can tell a failed listing from a rig
    // without devices.
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

TEST(auto_connect, a_second_bang_reopens_everything_and_reports_again) {
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 1"},{"name":"Pellan 2"}]})", "@poll 0"};
    f.send("bang");
    f.advance(100);
    // Read before the second bang, which must raise it by exactly one.
    const std::uint32_t generation = f.generation();
    f.clear();
    f.send("bang");
    EXPECT_EQ(f.generation(), generation + 1);
    EXPECT_EQ(f.record_count(), 2u);
    // Two pairs. If the first run's ports were not closed before reopening, this would be 8.
    EXPECT_EQ(f.sim().open_handles(), 4);
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("auto 0 \"Pellan 1\"", "auto 1 \"Pellan 2\"", "pellan 1", "norva_count 0",
                            "zumi_count 0", "varnel_duo_count 0", "pellan_count 2"));
}

// Outlets run the patch at once, and a patch may answer "auto" with another connect: that inner
// connection rebuilds the whole list, and the outer one must not go on opening ports into it.
TEST(auto_connect, a_reconnection_from_the_patch_mid_run_leaves_each_port_open_once) {
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 1"},{"name":"Pellan 2"},{"name":"Pellan 3"}]})",
                           "@poll 0"};
    int reconnects = 0;
    std::vector<std::string> heard;
    f.rt().on_outlet([&](const c74::min::object_base&, std::size_t, const c74::min::atoms& values) {
        heard.push_back(runtime::format_atoms(values));
        // The line is stored before the inner bang runs, so heard keeps the true order. The
        // counter is touched only on this one line and lets the first through alone; otherwise the
        // inner run's own "auto 0" would start another bang, and so on without end.
        if (heard.back() == "auto 0 \"Pellan 1\"" && reconnects++ == 0) f.send("bang");
    });
    f.send("bang");
    EXPECT_EQ(f.record_count(), 3u);
    // Three pairs. An outer run that went on after the inner one would open "Pellan 2" and "Pellan
    // 3" a second time.
    EXPECT_EQ(f.sim().open_handles(), 6);
    // The first "auto 0" is the outer run's only line. Everything after it belongs to the inner
    // run, which finishes before the outer one gets control back, so the counts appear once.
    EXPECT_THAT(heard, ElementsAre("auto 0 \"Pellan 1\"", "auto 0 \"Pellan 1\"", "auto 1 \"Pellan 2\"",
                                   "auto 2 \"Pellan 3\"", "pellan 1", "norva_count 0", "zumi_count 0",
                                   "varnel_duo_count 0", "pellan_count 3"));
}

// The scan reaches only devices that are already open and opens none itself, so before the bang it
// sends nothing.
TEST(scan, sends_every_device_one_identity_request) {
    support::rig_fixture f{R"({"ports":[
        {"name":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}},
        {"name":"Pellan 2"}]})",
                           "@poll 0"};
    f.send("scan"); // nothing open yet
    f.advance(10);
    EXPECT_THAT(f.received("Floor Norva"), IsEmpty());

    f.send("bang");
    // Brings the clock to 3000 (10 + 2990), the time the expectations below count from. The clear
    // that follows drops the requests the bang itself sent.
    f.advance(2990);
    f.clear();
    f.send("scan");
    f.advance(1000);
    // The first device gets its request at once and the second 13 ms later, so the scan does not
    // write to both at the same moment. A single time in each list also shows that the rest of the
    // second brings no repeat.
    EXPECT_THAT(identity_requests_at(f, "Floor Norva"), ElementsAre(3000));
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(3013));
}

} // namespace
