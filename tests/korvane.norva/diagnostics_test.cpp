// version, status and ports: the exact console lines and status messages, on simulated rigs.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using support::rig_fixture;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// A display, a factory-named host port, an unrelated port without a model, an output-only Pellan.
const char* mixed_rig = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva"},
    {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12"},
    {"name":"Synth"},
    {"name":"Pellan 2","direction":"out"}]})";

// Expected port section for mixed_rig. A port given without a direction appears in both lists,
// while "Pellan 2" is output-only, so the inputs have three lines and the outputs four. The
// bracketed part is the model and drops out where the rig gives none.
const std::vector<std::string> mixed_port_lines = {
    "-- inputs (MATCH = name match, PROBE = factory-named candidate) --",
    "  MATCH  \"Floor Norva\"  [Floor Norva]",
    "  PROBE  \"PlayAUDIO12 Port 1\"  [PlayAUDIO12]",
    "          \"Synth\"",
    "-- outputs --",
    "  MATCH  \"Floor Norva\"  [Floor Norva]",
    "  PROBE  \"PlayAUDIO12 Port 1\"  [PlayAUDIO12]",
    "          \"Synth\"",
    "  MATCH  \"Pellan 2\"",
};

// Builds a full expected report: head, then rest, then the closing rule, which callers therefore
// leave out. The head is taken by value because it is extended and returned. An empty head gives
// the port lines and the rule alone.
std::vector<std::string> with_head(std::vector<std::string> head, const std::vector<std::string>& rest) {
    head.insert(head.end(), rest.begin(), rest.end());
    head.push_back("============================");
    return head;
}

// The lines of the report that describe records.
std::vector<std::string> device_lines(const rig_fixture& f) {
    std::vector<std::string> lines;
    // rfind with position 0 can match at the start of the line and nowhere else. A plain find
    // would also take port lines such as MATCH "Floor Norva"  [Floor Norva], where the same three
    // characters come after the name.
    for (const auto& line : f.posts())
        if (line.rfind("  [", 0) == 0) lines.push_back(line);
    return lines;
}

// Puts a record straight into the object, with no port or identification behind it. Fields a test
// leaves alone keep their defaults: hosted, an empty code and -1 for the firmware numbers. The
// tests finish filling one record before they add the next.
norva::vdev& add_record(rig_fixture& f, const std::string& name) {
    norva::vdev& d = f.add_record();
    d.name = name;
    return d;
}

TEST(status, a_new_object_reports_its_defaults_and_the_ports) {
    rig_fixture f{mixed_rig};
    f.send("status");
    // Compares the whole report, so an extra, missing or reordered line fails here. The later
    // status tests can then look at single lines.
    EXPECT_THAT(f.posts(),
                testing::ElementsAreArray(with_head(
                    {
                        "=== korvane.norva status ===",
                        "poll: 1000 ms   polling: no   sweep_ticks: 30   probe_direct: 0   fw_latest: 2.0.1",
                        "aux port: (closed)",
                        "devices open: 0",
                    },
                    mixed_port_lines)));
    EXPECT_THAT(f.errors(), IsEmpty());
    EXPECT_TRUE(f.has_observer()); // created by this first report, and kept
}

TEST(status, reports_the_settings_and_the_aux_port_as_they_are) {
    rig_fixture f{mixed_rig, "@poll 500 @sweep_ticks 7 @probe_direct 1"};
    f.send("fw_latest 2.1.0");
    f.send("aux_open Synth");
    // fw_latest posts a confirmation line of its own. Without this clear it would come first and
    // shift the fixed indices used below.
    f.clear();
    f.send("status");
    const auto posts = f.posts();
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_GE(posts.size(), 4u);
    EXPECT_EQ(posts[1], "poll: 500 ms   polling: no   sweep_ticks: 7   probe_direct: 1   fw_latest: 2.1.0");
    EXPECT_EQ(posts[2], "aux port: \"Synth\"");
}

TEST(status, device_lines_show_the_fields_as_stored) {
    rig_fixture f;
    add_record(f, "Floor Norva"); // opened, no Identity Reply yet
    auto& fork = add_record(f, "PA12 Port 2");
    fork.code = "KF";
    // Version 2.0.0 is reported as the legacy fork although its major number is 2; the 2.0.1
    // record below gets the v2 label instead.
    fork.fw_major = 2, fork.fw_minor = 0, fork.fw_patch = 0, fork.fw_build = 5;
    auto& v2 = add_record(f, "Zumi");
    v2.code = "KZ";
    v2.fw_major = 2, v2.fw_minor = 0, v2.fw_patch = 1, v2.fw_build = 7;
    // Set by hand because no identity reply is handled in this test.
    v2.is_v2 = true;
    v2.hosted = false;
    f.send("status");
    EXPECT_THAT(f.posts(), Contains("devices open: 3"));
    EXPECT_THAT(
        device_lines(f),
        ElementsAre(
            "  [0] \"Floor Norva\"  code=(no identity reply yet)  fw=-1.-1.-1 b-1  hosted (heartbeat on)",
            "  [1] \"PA12 Port 2\"  code=KF  fw=2.0.0 b5 (2.0.0 fork: legacy)  hosted (heartbeat on)",
            "  [2] \"Zumi\"  code=KZ  fw=2.0.1 b7 (v2)  direct (heartbeat off)"));
}

// A hosted record has its heartbeat on whatever the other two values are. For a direct one
// probe_direct decides first, and the code matters when that is off: with a code the heartbeat is
// off, without one probing goes on.
TEST(status, heartbeat_text_follows_the_liveness_rule) {
    struct heartbeat_case {
        bool hosted;
        bool probe_direct;
        const char* code;
        const char* text;
    };
    const heartbeat_case cases[] = {
        {true, false, "KF", "  hosted (heartbeat on)"},
        {true, true, "", "  hosted (heartbeat on)"},
        {false, true, "KF", "  direct (heartbeat forced on by probe_direct)"},
        {false, true, "", "  direct (heartbeat forced on by probe_direct)"},
        {false, false, "KF", "  direct (heartbeat off)"},
        {false, false, "", "  direct (probing until it identifies)"},
    };
    for (const auto& c : cases) {
        // A new object for every case, so that the record is at index 0 and probe_direct is in
        // force from creation. The empty port list keeps port names out of the report.
        rig_fixture f{R"({"ports":[]})", c.probe_direct ? "@probe_direct 1" : ""};
        auto& d = add_record(f, "D");
        d.hosted = c.hosted;
        d.code = c.code;
        f.send("status");
        const auto lines = device_lines(f);
        ASSERT_EQ(lines.size(), 1u);
        // The build number stays at its default, so "b-1" is the last thing before the heartbeat
        // text. Including it in the suffix proves that nothing stands between the two and nothing
        // follows.
        EXPECT_TRUE(lines[0].ends_with(std::string{"b-1"} + c.text)) << lines[0];
    }
}

// Unlike the hand-filled records above, this one comes from detection: bang opens the display, and
// its identity reply supplies KF, 2.0.0 and build 3, which print as "fw=2.0.0 b3" with the fork
// label.
TEST(status, an_identified_fork_firmware_display_shows_as_legacy) {
    rig_fixture f{R"({"ports":[{"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
        "device":{"kind":"display","code":"KF","firmware":"2.0.0","build":3}}]})"};
    f.send("bang");
    // The identity exchange has to finish within these 2000 ms, or the line would still say that
    // there is no reply.
    f.advance(2000);
    f.clear();
    f.send("status");
    EXPECT_THAT(f.posts(), Contains(testing::StartsWith("poll: 1000 ms   polling: yes")));
    EXPECT_THAT(
        device_lines(f),
        ElementsAre(
            "  [0] \"Floor Norva\"  code=KF  fw=2.0.0 b3 (2.0.0 fork: legacy)  direct (heartbeat off)"));
}

// Turning probe_ports off takes the PROBE label from the host port but leaves the port listed, and
// MATCH does not depend on the setting. Neither port has a model, so no brackets follow the names.
TEST(status, probe_label_only_while_probing_ports) {
    const char* rig = R"({"ports":[{"name":"PlayAUDIO12 Port 3"},{"name":"Floor Norva"}]})";
    struct label_case {
        const char* box_args;
        const char* host_port_line;
    };
    for (const auto& c : {label_case{"", "  PROBE  \"PlayAUDIO12 Port 3\""},
                          label_case{"@probe_ports 0", "          \"PlayAUDIO12 Port 3\""}}) {
        rig_fixture f{rig, c.box_args};
        f.send("status");
        const auto posts = f.posts();
        ASSERT_GE(posts.size(), 4u);
        // Skips the four head lines: title, settings, aux port and device count. The size check
        // above keeps begin() + 4 within the vector.
        EXPECT_THAT(std::vector<std::string>(posts.begin() + 4, posts.end()),
                    testing::ElementsAreArray(with_head({},
                                                        {
                                                            "-- inputs (MATCH = name match, PROBE = "
                                                            "factory-named candidate) --",
                                                            c.host_port_line,
                                                            "  MATCH  \"Floor Norva\"",
                                                            "-- outputs --",
                                                            c.host_port_line,
                                                            "  MATCH  \"Floor Norva\"",
                                                        })))
            << c.box_args;
    }
}

TEST(status, an_enumeration_failure_ends_the_report_with_its_text) {
    struct failure_case {
        bool observer_exists; // the failure comes while listing, not while creating the observer
        std::vector<std::string> tail;
    };
    // Where the failure strikes decides how much is posted. Creating the observer fails before the
    // inputs heading; listing through an existing one fails just after it. The closing rule comes
    // last in both cases.
    const failure_case cases[] = {
        {false, {"port enumeration failed: MIDI server gone", "============================"}},
        {true,
         {"-- inputs (MATCH = name match, PROBE = factory-named candidate) --",
          "port enumeration failed: MIDI server gone", "============================"}},
    };
    for (const auto& c : cases) {
        rig_fixture f{mixed_rig};
        // Has to run before fail_listing, since this first report creates the observer that the
        // second case needs.
        if (c.observer_exists) f.send("status");
        f.clear();
        f.sim().fail_listing("MIDI server gone");
        f.send("status");
        const auto posts = f.posts();
        ASSERT_GE(posts.size(), 4u);
        EXPECT_EQ(posts[3], "devices open: 0");
        EXPECT_THAT(std::vector<std::string>(posts.begin() + 4, posts.end()),
                    testing::ElementsAreArray(c.tail));
        EXPECT_THAT(f.errors(), IsEmpty()); // part of the report, posted like the rest
    }
}

// Indices count separately for each direction, so "Both 1" is input 1 but output 0. The extra
// arguments in the message change nothing.
TEST(ports, sends_every_input_then_every_output_with_its_index) {
    rig_fixture f{R"({"ports":[{"name":"In A","direction":"in"}, {"name":"Both 1"},
        {"name":"Out B","direction":"out"}, {"name":"Out C","direction":"out"}]})"};
    f.send("ports extra args");
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("input 0 \"In A\"", "input 1 \"Both 1\"", "output 0 \"Both 1\"",
                            "output 1 \"Out B\"", "output 2 \"Out C\""));
    // The joined text cannot tell an int from a symbol, so the first message is also checked value
    // by value: direction, index, name.
    const auto first = f.outlet(1).front().values;
    ASSERT_EQ(first.size(), 3u); // the name is one symbol, blank included
    EXPECT_EQ(first[1].type(), c74::min::message_type::int_argument);
    EXPECT_EQ(first[2].type(), c74::min::message_type::symbol_argument);
    EXPECT_FALSE(f.has_observer()); // a throwaway listing, not the persistent observer
    EXPECT_THAT(f.console(), IsEmpty());
}

// Here the failure goes to the error console, whereas status posts it as part of its report.
// Nothing leaves the outlet, not even a partial list.
TEST(ports, a_listing_failure_is_an_error) {
    rig_fixture f{mixed_rig};
    f.sim().fail_listing("MIDI server gone");
    f.send("ports");
    EXPECT_THAT(f.errors(), ElementsAre("ports failed: MIDI server gone"));
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

TEST(version, posts_the_build_stamp_whatever_the_arguments) {
    const std::string stamp =
        "korvane.norva build 2026-09-04-r15 (r14 + Floor Norva 2.0.0 firmware fork treated "
        "as legacy 1.9.2, fw_latest 2.0.1)";
    for (const char* line : {"version", "version 1 two 3.5"}) {
        rig_fixture f;
        f.send("fw_latest 3.0.0"); // the stamp is fixed at build time
        // Drops the line that fw_latest posts, because the stamp must be the one line left.
        f.clear();
        f.send(line);
        EXPECT_THAT(f.posts(), ElementsAre(stamp)) << line;
        EXPECT_THAT(f.outlet_lines(1), IsEmpty());
    }
}

} // namespace
