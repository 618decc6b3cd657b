// Message arguments as text, the poll and sweep_ticks setters and the settings messages.
#include "kit/hosting.h"
#include "tests/support/fixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string version_text(const std::array<std::int32_t, 3>& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

struct setting_case {
    const char* line;
    std::function<std::string(const norva&)> read;
    std::string stored;
    std::vector<std::string> console; // "warning: ..." / "post: ..."
};

std::string kind_prefix(c74::min::line_kind kind) {
    switch (kind) {
    case c74::min::line_kind::post:
        return "post: ";
    case c74::min::line_kind::warning:
        return "warning: ";
    case c74::min::line_kind::error:
        return "error: ";
    }
    return {};
}

const auto poll = [](const norva& n) { return std::to_string(n.poll.get()); };
const auto sweep = [](const norva& n) { return std::to_string(n.sweep_ticks.get()); };
const auto fastrx = [](const norva& n) { return version_text(n.m_fastrx_fw); };
const auto latest = [](const norva& n) { return n.m_fw_latest; };
const auto host_version = [](const norva& n) { return n.m_host_version; };
// The stored value of any attribute, as text.
const auto value_of = [](auto member) {
    return [member](const norva& n) { return std::to_string((n.*member).get()); };
};
const auto pace = value_of(&norva::pace);
const auto pace_byte = value_of(&norva::pace_byte);
const auto pace_cjk = value_of(&norva::pace_cjk);
const auto pace_cjk_fast = value_of(&norva::pace_cjk_fast);
const auto probe_ports = value_of(&norva::probe_ports);
const auto probe_direct = value_of(&norva::probe_direct);

std::string boolean_warning(int v) {
    return "warning: poll " + std::to_string(v) +
           " looks like a boolean — poll is an interval in ms (1000 = default cadence, 0 = off). Using 1000.";
}

std::string long_gap_warning(const std::string& setting) {
    return "warning: " + setting +
           " makes a gap of a minute or more after a message: nothing else is sent meanwhile";
}

TEST(settings, each_message_stores_its_value_and_posts_what_it_should) {
    const setting_case cases[] = {
        {"poll 1", poll, "1000", {boolean_warning(1)}},
        {"poll 99", poll, "1000", {boolean_warning(99)}},
        {"poll 100", poll, "100", {}},
        {"poll 0", poll, "0", {}},
        {"poll -5", poll, "-5", {}},
        {"poll 50.7", poll, "1000", {boolean_warning(50)}},
        {"sweep_ticks -3", sweep, "0", {}},
        {"sweep_ticks 0", sweep, "0", {}},
        {"sweep_ticks 45", sweep, "45", {}},
        {"fastrx_fw 2.1.0", fastrx, "2.1.0", {"post: fastrx firmware threshold: 2.1.0"}},
        {"fastrx_fw 2", fastrx, "2.0.0", {"post: fastrx firmware threshold: 2.0.0"}},
        {"fastrx_fw 2.1", fastrx, "2.1.0", {"post: fastrx firmware threshold: 2.1.0"}},
        {"fastrx_fw 2.x", fastrx, "2.0.0", {"post: fastrx firmware threshold: 2.0.0"}},
        {"fastrx_fw -1.9.4 ignored", fastrx, "-1.9.4", {"post: fastrx firmware threshold: -1.9.4"}},
        // No version in it: reported, and the threshold stays. A float's exponent form is no
        // version either (1e+20 would otherwise read as 1.0.0).
        {"fastrx_fw abc", fastrx, "1.9.4", {"error: fastrx_fw abc is not a version — keeping 1.9.4"}},
        {"fastrx_fw \"\"", fastrx, "1.9.4", {"error: fastrx_fw  is not a version — keeping 1.9.4"}},
        {"fastrx_fw nan", fastrx, "1.9.4", {"error: fastrx_fw nan is not a version — keeping 1.9.4"}},
        {"fastrx_fw 1e400", fastrx, "1.9.4", {"error: fastrx_fw inf is not a version — keeping 1.9.4"}},
        {"fastrx_fw 99999999999999999999",
         fastrx,
         "1.9.4",
         {"error: fastrx_fw 1e+20 is not a version — keeping 1.9.4"}},
        {"fastrx_fw 0.00001", fastrx, "1.9.4", {"error: fastrx_fw 1e-05 is not a version — keeping 1.9.4"}},
        {"fastrx_fw 1.5e+20", fastrx, "1.9.4", {"error: fastrx_fw 1.5e+20 is not a version — keeping 1.9.4"}},
        {"fastrx_fw 2.1.0e", fastrx, "2.1.0", {"post: fastrx firmware threshold: 2.1.0"}},
        {"fastrx_fw", fastrx, "1.9.4", {}},
        {"fw_latest 2.0.1", latest, "2.0.1", {"post: legacy fallback will read: UPDATE FIRMWARE TO 2.0.1"}},
        {"fw_latest 2.0", latest, "2", {"post: legacy fallback will read: UPDATE FIRMWARE TO 2"}},
        {"fw_latest 2.1 beta",
         latest,
         "2.1 beta",
         {"post: legacy fallback will read: UPDATE FIRMWARE TO 2.1 beta"}},
        {"fw_latest", latest, "2.0.1", {}},
        {"set_version", host_version, "", {}},
        {"set_version KIV PRO 3.1 beta", host_version, "KIV PRO 3.1 beta", {}},
        {"set_version 3 2.50 word", host_version, "3 2.5 word", {}},
        // A bare attribute message changes nothing.
        {"poll", poll, "1000", {}},
        {"sweep_ticks", sweep, "30", {}},
        {"pace", pace, "10", {}},
        // Past the 32-bit range values saturate rather than wrap.
        {"poll 2147483648", poll, "2147483647", {}},
        {"poll 4294967301", poll, "2147483647", {}},
        {"poll -2147483649", poll, "-2147483648", {}},
        {"poll 1e12", poll, "2147483647", {}},
        {"pace 2147483648", pace, "2147483647", {long_gap_warning("pace 2147483647")}},
        {"pace_byte -1e300", pace_byte, "-2147483648", {}},
        {"sweep_ticks 4294967296", sweep, "2147483647", {}},
        {"probe_direct 4294967296", probe_direct, "1", {}},
        {"fastrx_fw 2147483648",
         fastrx,
         "2147483647.0.0",
         {"post: fastrx firmware threshold: 2147483647.0.0"}},
        {"fastrx_fw 1.99999999999999999999.-3000000000",
         fastrx,
         "1.2147483647.-2147483648",
         {"post: fastrx firmware threshold: 1.2147483647.-2147483648"}},
        // A symbol is no number: reported, naming the attribute, and the value stays.
        {"probe_ports abc", probe_ports, "1", {"error: probe_ports abc is not a number — keeping 1"}},
        {"probe_direct on", probe_direct, "0", {"error: probe_direct on is not a number — keeping 0"}},
        {"poll fast", poll, "1000", {"error: poll fast is not a number — keeping 1000"}},
        {"sweep_ticks x", sweep, "30", {"error: sweep_ticks x is not a number — keeping 30"}},
        {"pace ten", pace, "10", {"error: pace ten is not a number — keeping 10"}},
        // A gap of a minute or more is taken, and said; pace_byte counts over an Identity Request.
        {"pace 59999", pace, "59999", {}},
        {"pace 60000", pace, "60000", {long_gap_warning("pace 60000")}},
        {"pace_cjk 60000", pace_cjk, "60000", {long_gap_warning("pace_cjk 60000")}},
        {"pace_cjk_fast 1e10", pace_cjk_fast, "2147483647", {long_gap_warning("pace_cjk_fast 2147483647")}},
        {"pace_byte 99999", pace_byte, "99999", {}},
        {"pace_byte 100000", pace_byte, "100000", {long_gap_warning("pace_byte 100000")}},
    };
    for (const auto& c : cases) {
        support::rig_fixture f;
        f.send(c.line);
        EXPECT_EQ(c.read(f.obj()), c.stored) << c.line;
        std::vector<std::string> console;
        for (const auto& e : f.console())
            console.push_back(kind_prefix(e.kind) + e.text);
        EXPECT_EQ(console, c.console) << c.line;
    }
}

TEST(settings, atom_text_formats_floats_with_g) {
    using c74::min::atom;
    EXPECT_EQ(norva::atom_str(atom{2.5}), "2.5");
    EXPECT_EQ(norva::atom_str(atom{3.0}), "3");
    EXPECT_EQ(norva::atom_str(atom{2e6}), "2e+06");
    EXPECT_EQ(norva::atom_str(atom{"word"}), "word");
    EXPECT_EQ(norva::atoms_to_text({}), "");
    EXPECT_EQ(norva::atoms_to_text({"My", "Song", 2}), "My Song 2");
}

TEST(settings, a_poll_box_argument_warns_at_creation_and_starts_at_1000) {
    support::rig_fixture f{R"({"ports":[]})", "@poll 50 @sweep_ticks -2"};
    EXPECT_THAT(f.warnings(), ElementsAre(boolean_warning(50).substr(9)));
    EXPECT_EQ(f.obj().poll, 1000);
    EXPECT_EQ(f.obj().sweep_ticks, 0);
}

TEST(settings, a_symbol_box_argument_is_reported_at_creation_and_the_default_stays) {
    support::rig_fixture f{R"({"ports":[]})", "@probe_ports off @pace_cjk slow"};
    EXPECT_THAT(f.errors(), ElementsAre("probe_ports off is not a number — keeping 1",
                                        "pace_cjk slow is not a number — keeping 250"));
    EXPECT_TRUE(f.obj().probe_ports);
    EXPECT_EQ(f.obj().pace_cjk, 250);
}

TEST(settings, changing_poll_starts_and_stops_no_timer) {
    support::rig_fixture f;
    f.send("poll 500");
    EXPECT_FALSE(f.poll_tick_pending());
    EXPECT_FALSE(f.polling());
    EXPECT_THAT(f.console(), IsEmpty());
}

// A direct display that identifies (V2, fixed receive path), and a factory-named host port with
// nothing answering behind it: frames, the heartbeat and the sweeps of every setting show here.
constexpr const char* display_and_host_port = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
     "device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
    {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12"}]})";

// Everything the object did in a run that every setting takes part in: what each port received
// and when, the console, the state of polling and the sweep count.
std::string run_with_every_setting(const std::function<void(norva&)>& meanwhile) {
    support::rig_fixture f{display_and_host_port, "@poll 500 @sweep_ticks 3 @pace 12 @pace_cjk 90"};
    meanwhile(f.obj());
    f.send("bang");
    f.advance(2000);
    f.send("cur 東京");
    f.send("next hello");
    // V2 bytes to the host port, whose firmware nobody knows: pace_cjk follows.
    f.send("sysex 240 0 90 30 1 98 247");
    f.send("sysex 240 1 247");
    f.advance(9000);
    f.send("status");

    std::string trace;
    for (const char* port : {"Floor Norva", "PlayAUDIO12 Port 1"})
        for (const auto& m : f.received(port))
            trace += std::string{port} + " " + std::to_string(m.at) + " " + sim::hex(m.bytes) + "\n";
    for (const auto& e : f.console())
        trace += std::to_string(e.at) + " " + e.text + "\n";
    trace += "polling " + std::to_string(f.polling()) + " sweep_count " + std::to_string(f.sweep_count());
    return trace;
}

// Min stores an attribute's value after its setter, with no lock of the object's, so the storage
// may change under a tick at any moment. The object must act on what its setters approved.
TEST(settings, ticks_sends_and_reports_read_what_the_setters_approved_not_the_attribute) {
    const std::string untouched = run_with_every_setting([](norva&) {});
    ASSERT_THAT(untouched, testing::HasSubstr("poll: 500 ms")) << "the box argument reaches the report";
    const std::pair<const char*, int> behind_the_setter[] = {
        {"pace", 400},      {"pace_cjk", 1}, {"pace_cjk_fast", 900}, {"pace_byte", 1000},
        {"probe_ports", 0}, {"poll", 0},     {"probe_direct", 1},    {"sweep_ticks", 1},
    };
    for (const auto& [name, value] : behind_the_setter) {
        // Init-captures: clang 14 captures no structured binding itself.
        const std::string changed = run_with_every_setting([name = name, value = value](norva& n) {
            c74::min::hosting::store_behind_setter(*n.find_attribute(name), c74::min::atom{value});
        });
        EXPECT_EQ(changed, untouched) << name << " " << value << " was read from the attribute";
    }
}

} // namespace
