// The object's surface: its declarations, construction and teardown.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order in which the object lists its messages, which the test below compares as well as
// the names.
std::vector<std::string> message_names(const norva& n) {
    std::vector<std::string> names;
    for (const auto* m : n.messages())
        names.push_back(m->name());
    return names;
}

// Pins names, texts, defaults and order together, so adding, renaming or moving a declaration in
// the object means changing this test too.
TEST(surface, declares_the_external_with_its_inlet_outlets_attributes_and_messages_in_order) {
    support::rig_fixture f;
    const auto& n = f.obj();
    EXPECT_EQ(n.class_name(), "korvane.norva");
    const auto* info = c74::min::find_class("korvane.norva");
    // Stops the test here if the class is not registered, as info is dereferenced next.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->description,
              "Korvane Norva: direct OS MIDI (libremidi) + multi-device Norva detection/display.");
    EXPECT_EQ(info->tags, "midi");
    EXPECT_EQ(info->author, "Korvane");
    EXPECT_EQ(info->related, "midiin, midiout, sysexin, sysexout");

    ASSERT_EQ(n.inlets().size(), 1u);
    EXPECT_EQ(n.inlets()[0]->description(),
              "(messages) ports / bang / scan / prev|cur|next <text> / set_version");
    ASSERT_EQ(n.outlets().size(), 3u);
    EXPECT_EQ(n.outlets()[0]->description(), "received SysEx as a list of ints (raw)");
    EXPECT_EQ(n.outlets()[1]->description(), "status: pellan / norvas / auto / identity / connected");
    EXPECT_EQ(n.outlets()[2]->description(),
              "incoming non-SysEx MIDI (Pellan control: notes/CC) as a list of ints");

    EXPECT_THAT(message_names(n),
                ElementsAre("ports", "bang", "autoconnect", "refresh", "set_debug", "suppress_list_playback",
                            "scan", "counts", "version", "status", "connect", "showPrevSong",
                            "showSelectedSong", "showNextSong", "prev", "cur", "next", "sendNorvaMessage",
                            "transport_playing", "lsr", "flash", "f", "set_version", "fw_latest", "sysex",
                            "fastrx_fw", "aux_open", "aux_send", "aux_close"));

    // The default is held as an int for bool attributes too: 1 for probe_ports, 0 for
    // probe_direct.
    struct attr {
        const char* name;
        const char* type;
        int value;
    };
    const attr expected[] = {{"pace", "int", 10},          {"pace_cjk", "int", 250},
                             {"pace_cjk_fast", "int", 20}, {"pace_byte", "int", 5},
                             {"probe_ports", "bool", 1},   {"poll", "int", 1000},
                             {"probe_direct", "bool", 0},  {"sweep_ticks", "int", 30}};
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(n.attributes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto* a = n.attributes()[i];
        EXPECT_EQ(a->name(), expected[i].name);
        // type_name() is compared as a C string; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(a->type_name(), expected[i].type);
        // No message has been sent yet, so the current value is the default. The conversion to
        // long lets int and bool attributes share one comparison.
        EXPECT_EQ(long(a->get_atoms().at(0)), expected[i].value) << a->name();
        EXPECT_FALSE(a->description().empty()) << a->name();
    }
    // This text repeats defaults from the table above: 30 ticks at a poll of 1000 ms make the 30 s
    // it mentions. Change them together.
    EXPECT_EQ(
        n.find_attribute("sweep_ticks")->description(),
        "Poll ticks between unconditional port-list enumeration sweeps, insurance against a missed hot-plug "
        "notification (30 = default, ~30 s at poll 1000; 0 = never, rely on hot-plug notifications only).");
    EXPECT_EQ(n.find_message("refresh")->description(),
              "Alias for autoconnect — HostMain's deferred hardware scan sends this.");
}

// The rig holds a display that could be detected, so the silence checked below comes from the
// object waiting for a message and not from an empty port list.
TEST(surface, a_new_object_opens_nothing_sends_nothing_and_runs_no_timer) {
    support::rig_fixture f{R"({"ports":[{"name":"Floor Norva","device":{"kind":"display"}}]})"};
    auto& n = f.obj();
    EXPECT_EQ(n.m_host_version, "KIV PRO 3.0.0");
    EXPECT_EQ(n.m_fw_latest, "2.0.1");
    EXPECT_EQ(n.m_fastrx_fw, (std::array<std::int32_t, 3>{1, 9, 4}));
    EXPECT_EQ(n.m_last_counts, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
    // The observer is created on demand, for instance by the first status report, so construction
    // must leave it null.
    EXPECT_EQ(n.m_observer, nullptr);
    EXPECT_FALSE(n.m_polling);
    EXPECT_FALSE(c74::min::hosting::pending(n.m_poll_timer));
    EXPECT_FALSE(c74::min::hosting::pending(n.m_send_timer));
    EXPECT_FALSE(c74::min::hosting::pending(n.m_connect_timer));
    // A minute is sixty poll intervals at the default of 1000 ms, long enough for a timer started
    // by mistake to show up as an open handle, sent bytes or a console line.
    f.advance(60'000);
    EXPECT_EQ(f.sim().open_handles(), 0);
    EXPECT_THAT(f.received_bytes("Floor Norva"), IsEmpty());
    EXPECT_THAT(f.console(), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

TEST(surface, set_debug_and_suppress_list_playback_change_and_post_nothing) {
    support::rig_fixture f;
    // Sends both messages with and without arguments, since neither form may produce output.
    for (const char* line :
         {"set_debug", "set_debug 1", "suppress_list_playback", "suppress_list_playback 1 2"})
        f.send(line);
    // Gives anything the messages might have scheduled time to run before the console and the
    // status outlet are checked.
    f.advance(1000);
    EXPECT_THAT(f.console(), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

} // namespace
