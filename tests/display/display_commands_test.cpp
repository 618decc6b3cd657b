// The display commands: which frames each message queues, for which records, and the titles kept.
#include "tests/display/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display_test::add_record;
using display_test::plain_ports;
using display_test::record_setup;
using support::hex;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Sends text commands to the box and compares the raw bytes that reach each simulated port, the
// lines of the status outlet, the errors and the remembered titles. add_record puts records in
// place, so a test chooses which displays exist and what firmware they have. Most commands only
// queue frames, which go out with gaps as advance moves the time on; transport bytes skip the
// queue and arrive without it. Commands sent with no advance between them therefore meet in the
// queue, where a later text can replace an earlier one.
const record_setup v2_display{"D0"};
const record_setup legacy_display{"D1", "KF", false, 1, 9, 2};

// Gives one string per message received, oldest first, so a lone transport byte such as FA counts
// as an entry beside whole SysEx frames.
std::vector<std::string> frames_at(const support::rig_fixture& f, const std::string& port) {
    std::vector<std::string> frames;
    for (const auto& b : f.received_bytes(port))
        frames.push_back(hex(b));
    return frames;
}

// A row without status expects silence on outlet 1, not merely an unchecked outlet.
struct command_case {
    const char* line;
    std::vector<std::string> frames;
    std::vector<std::string> status = {};
};

TEST(display_commands, each_message_queues_its_frame) {
    // Only the first character of the prefix counts: abc sends 61, a title, so x becomes X, while
    // 12 sends 31 and leaves x alone. A title in plain ASCII keeps the short frame even on a v2
    // display. With é (C3 A9) it takes the long one, where the high bits move to a mask byte ahead
    // of the text: élan has them on bytes 0 and 1, giving 03 43 29, and CAFé on bytes 3 and 4,
    // giving 18. Loop text keeps its case and turns é into a single 3F, a question mark.
    const command_case cases[] = {
        {"cur hello world", {"F0 62 20 48 45 4C 4C 4F 20 57 4F 52 4C 44 F7"}},
        {"cur élan", {"F0 00 5A 1E 01 62 03 43 29 4C 41 4E F7"}},
        {"cur", {"F0 62 20 F7"}},
        {"showPrevSong a b", {"F0 61 20 41 20 42 F7"}},
        {"next 3.5 x", {"F0 63 20 33 2E 35 20 58 F7"}},
        {"sendNorvaMessage l Loop 1", {"F0 6C 20 4C 6F 6F 70 20 31 F7"}, {"suppress_list_playback 500"}},
        {"sendNorvaMessage loop x", {"F0 6C 20 78 F7"}, {"suppress_list_playback 500"}},
        {"sendNorvaMessage l Café", {"F0 6C 20 43 61 66 3F F7"}, {"suppress_list_playback 500"}},
        {"sendNorvaMessage t 120 bpm", {"F0 74 20 31 32 30 20 62 70 6D F7"}},
        {"sendNorvaMessage abc x", {"F0 61 20 58 F7"}},
        {"sendNorvaMessage b café", {"F0 00 5A 1E 01 62 18 43 41 46 43 29 F7"}},
        {"sendNorvaMessage 12 x", {"F0 31 20 78 F7"}},
        {"sendNorvaMessage f", {"F0 66 F7"}},
        {"sendNorvaMessage f x", {"F0 66 20 78 F7"}},
        {"sendNorvaMessage", {}},
        {"sendNorvaMessage \"\" x", {}},
        {"lsr", {"F0 72 20 31 F7"}},
        {"flash", {"F0 66 F7"}},
        {"f", {"F0 66 F7"}},
    };
    for (const auto& c : cases) {
        // A new fixture for each row, so no waiting frame or remembered title carries over to the
        // next.
        support::rig_fixture f{plain_ports};
        add_record(f, v2_display);
        f.send(c.line);
        f.advance(1000);
        EXPECT_THAT(frames_at(f, "D0"), ElementsAreArray(c.frames)) << c.line;
        EXPECT_THAT(f.outlet_lines(1), ElementsAreArray(c.status)) << c.line;
    }
}

// In MIDI a byte of 0x80 or above is a status byte, and F7 would end the SysEx early. The prefix
// is checked by byte, not by character: é is C3 A9 in UTF-8, so the error names C3. A refusal
// leaves one error and nothing else, neither a frame nor a status line.
TEST(display_commands, a_prefix_byte_of0x80_or_above_is_refused) {
    struct prefix_case {
        const char* line;
        const char* error;
    };
    const prefix_case cases[] = {
        {"sendNorvaMessage é hello", "sendNorvaMessage: prefix byte 0xC3 is not 7-bit ASCII — nothing sent"},
        {"sendNorvaMessage \xF7", "sendNorvaMessage: prefix byte 0xF7 is not 7-bit ASCII — nothing sent"},
        {"sendNorvaMessage \xFFloop x",
         "sendNorvaMessage: prefix byte 0xFF is not 7-bit ASCII — nothing sent"},
    };
    for (const auto& c : cases) {
        support::rig_fixture f{plain_ports};
        add_record(f, v2_display);
        f.send(c.line);
        f.advance(1000);
        EXPECT_THAT(frames_at(f, "D0"), IsEmpty()) << c.line;
        EXPECT_THAT(f.outlet_lines(1), IsEmpty()) << c.line;
        EXPECT_THAT(f.errors(), ElementsAre(c.error)) << c.line;
    }
}

// Slots 0, 1 and 2 hold the previous, current and next titles. Titles are stored as the command
// runs, so no advance is needed, and sendNorvaMessage c fills the same slot as next. Upper-casing
// leaves the two bytes of é alone.
TEST(display_commands, titles_are_remembered_upper_cased_in_ascii_only) {
    support::rig_fixture f{plain_ports};
    add_record(f, v2_display);
    f.send("prev été 2 go!");
    f.send("cur hello world");
    f.send("sendNorvaMessage c next one");
    EXPECT_EQ(f.remembered_titles()[0], "éTé 2 GO!");
    EXPECT_EQ(f.remembered_titles()[1], "HELLO WORLD");
    EXPECT_EQ(f.remembered_titles()[2], "NEXT ONE");
    // A bare cur is a title too: it empties its slot and does not keep the old text.
    f.send("cur");
    EXPECT_EQ(f.remembered_titles()[1], "");
}

// No time passes between the three commands, so the first two titles are replaced while they wait.
// Replacement works per display: each of the two still gets its own frame.
TEST(display_commands, three_quick_titles_leave_one_frame_per_display) {
    support::rig_fixture f{plain_ports};
    add_record(f, v2_display);
    add_record(f, legacy_display);
    f.send("next one");
    f.send("next two");
    f.send("next three");
    f.advance(1000);
    EXPECT_THAT(frames_at(f, "D0"), ElementsAre("F0 63 20 54 48 52 45 45 F7"));
    EXPECT_THAT(frames_at(f, "D1"), ElementsAre("F0 63 20 54 48 52 45 45 F7"));
    EXPECT_EQ(f.remembered_titles()[2], "THREE");
}

// Loop and tempo text from a metro: only the latest of each waits, so a title that follows goes out
// after a handful of frames, not after a thousand. Flash, lsr and raw SysEx keep every place.
TEST(display_commands, loop_and_tempo_text_coalesce_per_display_and_do_not_bury_the_next_title) {
    support::rig_fixture f{R"({"ports":[
        {"name":"N0","device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
        {"name":"N1","device":{"kind":"display","code":"KF","firmware":"2.0.1"}}]})"};
    add_record(f, {"N0"});
    add_record(f, {"N1"});
    const double t0 = f.now();
    for (int i = 0; i < 500; ++i) {
        f.send("sendNorvaMessage l Loop " + std::to_string(i));
        f.send("sendNorvaMessage t " + std::to_string(100 + i));
        // Sent in pairs because these kinds must not coalesce: both copies have to arrive.
        if (i == 100) f.send("flash"), f.send("flash");
        if (i == 200) f.send("lsr"), f.send("lsr");
        if (i == 300) f.send("sysex 240 1 247"), f.send("sysex 240 1 247");
        if (i == 400) f.send("sendNorvaMessage f x"), f.send("sendNorvaMessage f x");
    }
    f.send("cur Urgent");
    f.advance(1000);

    // One queue for both displays, each frame going to N0 then N1. Ahead of the title to N0: ten
    // frames for each, with the gaps 11 + 11 (flash), 12 + 12 (lsr), 11 + 11 (sysex), 12 + 12
    // (f x), 16 (loop) and 13 (tempo), twice; N1's title follows it after 15 ms.
    EXPECT_EQ(f.received("N0").back().at - t0, 2 * 121);
    EXPECT_EQ(f.received("N1").back().at - t0, 2 * 121 + 15);
    for (const char* port : {"N0", "N1"}) {
        // A replaced text loses its place and joins at the newest end, so the loop and tempo of
        // the last round (499, and 100 + 499 = 599) stand behind the flashes queued long after the
        // first loop text.
        EXPECT_THAT(frames_at(f, port),
                    ElementsAre("F0 66 F7", "F0 66 F7", "F0 72 20 31 F7", "F0 72 20 31 F7", "F0 01 F7",
                                "F0 01 F7", "F0 66 20 78 F7", "F0 66 20 78 F7",
                                "F0 6C 20 4C 6F 6F 70 20 34 39 39 F7", "F0 74 20 35 39 39 F7",
                                "F0 62 20 55 52 47 45 4E 54 F7"))
            << port;
        const auto shown = f.sim().display(port);
        ASSERT_TRUE(shown) << port;
        EXPECT_EQ(shown->loop, "Loop 499");
        EXPECT_EQ(shown->tempo, "599");
        EXPECT_EQ(shown->cur_title, "URGENT");
        EXPECT_EQ(shown->res, true);
    }
    // The patch hears of every loop text, sent or replaced.
    EXPECT_EQ(f.outlet_lines(1), std::vector<std::string>(500, "suppress_list_playback 500"));
}

TEST(display_commands, a_non_ascii_title_goes_as_v2_or_as_the_update_notice) {
    support::rig_fixture f{plain_ports};
    add_record(f, v2_display);
    add_record(f, legacy_display);
    f.send("cur café");
    f.advance(1000);
    EXPECT_THAT(frames_at(f, "D0"), ElementsAre("F0 00 5A 1E 01 62 18 43 41 46 43 29 F7"));
    // The legacy display gets the notice in the current title's place, under the same prefix 62,
    // as plain ASCII.
    std::string notice = "F0 62 20";
    for (char c : std::string{"UPDATE FIRMWARE TO 2.0.1"})
        notice += " " + hex(sim::bytes{static_cast<std::uint8_t>(c)});
    EXPECT_THAT(frames_at(f, "D1"), ElementsAre(notice + " F7"));
    // The real title is remembered, not the notice that was shown for it.
    EXPECT_EQ(f.remembered_titles()[1], "CAFé");
}

TEST(display_commands, without_displays_titles_are_still_kept_and_loop_text_still_suppresses_playback) {
    support::rig_fixture f{plain_ports};
    f.send("prev a");
    f.send("cur b");
    f.send("next c");
    f.send("sendNorvaMessage l x");
    f.send("flash");
    f.send("sysex 1 2");
    EXPECT_EQ(f.remembered_titles()[0], "A");
    EXPECT_EQ(f.remembered_titles()[1], "B");
    EXPECT_EQ(f.remembered_titles()[2], "C");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("suppress_list_playback 500"));
    // With no record to address, flash and sysex queue nothing either, so the output is idle
    // without any advance.
    EXPECT_TRUE(f.output_idle());
}

TEST(display_commands, only_floor_norvas_get_display_commands_while_sysex_reaches_every_record) {
    support::rig_fixture f{plain_ports};
    add_record(f, v2_display);
    // A record with no code, as before any identity reply, and records with the codes KZ and KV
    // must all be passed over by display commands.
    add_record(f, {"D1", "", false, -1, -1, -1});
    add_record(f, {"D2", "KZ"});
    add_record(f, {"D3", "KV"});
    for (const char* line :
         {"cur x", "lsr", "flash", "sendNorvaMessage l y", "transport_playing 1", "sysex 240 1 2 247"})
        f.send(line);
    f.advance(1000);
    // FA comes first although transport_playing was the fifth command, because it does not wait in
    // the queue behind the others.
    EXPECT_THAT(frames_at(f, "D0"), ElementsAre("FA", "F0 62 20 58 F7", "F0 72 20 31 F7", "F0 66 F7",
                                                "F0 6C 20 79 F7", "F0 01 02 F7"));
    for (const char* port : {"D1", "D2", "D3"})
        EXPECT_THAT(frames_at(f, port), ElementsAre("F0 01 02 F7")) << port;
}

// The argument is cut to a whole number and anything but 0 means start: -1 gives FA, 0.5 becomes 0
// and gives FC, and a missing argument counts as 0.
TEST(display_commands, transport_start_or_stop) {
    const std::pair<const char*, const char*> cases[] = {
        {"transport_playing", "FC"},   {"transport_playing 0", "FC"},  {"transport_playing 1", "FA"},
        {"transport_playing 7", "FA"}, {"transport_playing -1", "FA"}, {"transport_playing 0.5", "FC"},
    };
    for (const auto& [line, byte] : cases) {
        support::rig_fixture f{plain_ports};
        add_record(f, v2_display);
        add_record(f, legacy_display);
        f.send(line);
        // Read without an advance, which shows that the byte left during the command itself.
        EXPECT_THAT(frames_at(f, "D0"), ElementsAre(byte)) << line;
        EXPECT_THAT(frames_at(f, "D1"), ElementsAre(byte)) << line;
    }
}

TEST(display_commands, transport_goes_at_once_ahead_of_queued_frames) {
    support::rig_fixture f{plain_ports};
    add_record(f, v2_display);
    f.send("cur a");
    f.send("next b");
    f.send("transport_playing 1");
    EXPECT_THAT(frames_at(f, "D0"), ElementsAre("FA"));
    // The transport byte neither flushed nor dropped the two titles; they follow in their own
    // order.
    EXPECT_EQ(f.queued(), 2u);
    f.advance(1000);
    EXPECT_THAT(frames_at(f, "D0"), ElementsAre("FA", "F0 62 20 41 F7", "F0 63 20 42 F7"));
}

// The failing displays stand on either side of the working one, so this shows both that the loop
// goes on after a failure and that a later failure is still reported.
TEST(display_commands, a_failing_transport_send_is_reported_per_display_and_the_others_still_get_it) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    add_record(f, {"D1"});
    add_record(f, {"D2"});
    f.sim().fail_send("D0", "gone");
    f.sim().fail_send("D2", "unplugged");
    f.send("transport_playing 0");
    EXPECT_THAT(f.errors(), ElementsAre("transport send failed: gone", "transport send failed: unplugged"));
    EXPECT_THAT(frames_at(f, "D1"), ElementsAre("FC"));
}

TEST(display_commands, sysex_sends_the_low_eight_bits_of_each_atom_unchanged) {
    // Each atom becomes an integer and then one byte: 256 is 0x100 and leaves 00, -1 leaves FF,
    // 1.9 is cut to 1 and the symbol x counts as 0. No framing is added, and an empty list sends
    // nothing.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"sysex 240 1 2 247", {"F0 01 02 F7"}},
        {"sysex 256", {"00"}},
        {"sysex -1", {"FF"}},
        {"sysex 1.9 x", {"01 00"}},
        {"sysex 240 98 32 233 247", {"F0 62 20 E9 F7"}}, // raw bytes are the patch's business
        {"sysex", {}},
    };
    for (const auto& [line, frames] : cases) {
        support::rig_fixture f{plain_ports};
        add_record(f, v2_display);
        f.send(line);
        f.advance(1000);
        EXPECT_THAT(frames_at(f, "D0"), ElementsAreArray(frames)) << line;
    }
}

} // namespace
