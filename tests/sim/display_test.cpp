// The display emulator seen through the simulator: identity answers, decoding, the render model,
// reboot and silence, and the drawing.
#include "sim/text_cells.h"
#include "tests/sim/sim_test_kit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace sim_test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The port is named "D" in each rig built here, which is why `rigged_display` can connect to "D"
// and ask for the state of "D" without being told a name. `device` is pasted in unquoted, so it
// has to be a complete JSON value.
std::string rig_with(const std::string& device) {
    return R"({"ports":[{"name":"D","device":)" + device + "}]}";
}

// The reply delay is fixed at 5 ms, so tests using this rig advance the clock by at least 5 before
// they expect an answer.
std::string display(const std::string& firmware) {
    return rig_with(R"({"kind":"display","firmware":")" + firmware + R"(","reply_ms":5})");
}

// What a display shows, naming only what differs from a blank screen.
std::string summary(const sim::display_state& s) {
    // Fields are written in a fixed order, and expected strings must follow it: prev, cur, next,
    // loop, tempo, host, then the numbers. Empty texts and zero numbers are left out, so a display
    // with nothing to show gives an empty line, and a field that is unexpectedly set shows up as a
    // mismatch.
    std::ostringstream out;
    const auto text = [&](const char* name, const std::string& v) {
        if (!v.empty()) out << name << "=\"" << v << "\" ";
    };
    const auto number = [&](const char* name, int v) {
        if (v != 0) out << name << "=" << v << " ";
    };
    text("prev", s.prev_title);
    text("cur", s.cur_title);
    text("next", s.next_title);
    text("loop", s.loop);
    text("tempo", s.tempo);
    text("host", s.host_version);
    number("connected", s.connected);
    number("res", s.res);
    number("playing", s.playing);
    number("flashes", s.flashes);
    number("frames", s.frames);
    number("dropped", s.dropped);
    auto line = out.str();
    // Each field ends with a space. The last one is dropped here, and the check keeps `pop_back`
    // away from an empty string, where it would be undefined.
    if (!line.empty()) line.pop_back();
    return line;
}

struct rigged_display {
    // Declaration order matters: `sys` is built with the scheduler of `clock`, and `link` is
    // opened on `sys`. Destruction runs the other way, so the connection goes first and the clock
    // last.
    fake_clock clock;
    sim::system sys;
    connection link;

    explicit rigged_display(const std::string& rig)
        : sys{sim::parse_rig(rig), clock.scheduler()}
        , link{connect(sys, "D")} {}

    // Each message at its time: "@150 F0 62 20 41 F7"; without "@" at the current time.
    void play(const std::vector<std::string>& script) {
        // A script line must not be empty, since its first character is read, and a time must be
        // followed by a space.
        for (const auto& line : script) {
            auto text = line;
            if (text.front() == '@') {
                const auto space = text.find(' ');
                // Script times are absolute while `advance` takes a step, so the current time is
                // subtracted. With the clock at 100, "@199.9 F0 66 F7" has its space at index 6,
                // `substr(1, 5)` gives "199.9", and the clock moves 99.9 ms. Times in a script
                // must therefore not decrease.
                clock.advance(std::stod(text.substr(1, space - 1)) - clock.now());
                text = text.substr(space + 1);
            }
            link.send(text);
        }
    }
    // The result is dereferenced unchecked, so this is for rigs whose "D" is a display. The
    // controller row of the identity table never calls it.
    std::string shown() const { return summary(*sys.display("D")); }
};

// `device` is the JSON handed to `rig_with`. It has to set `reply_ms` to 5, because the test body
// checks just before and at that moment.
struct identity_case {
    std::string device, request, reply; // reply empty: no answer
};

class identity : public testing::TestWithParam<identity_case> {};

TEST_P(identity, answers_requests_to_all_or_to_its_own_id_after_reply_ms) {
    rigged_display d{rig_with(GetParam().device)};
    d.link.send(GetParam().request);
    // At 4.9 ms nothing may have arrived, and the remaining 0.1 ms brings the clock to the 5 ms
    // delay. Together the two steps pin the reply to its time, where a single step of 5 would also
    // accept an immediate answer.
    d.clock.advance(4.9);
    EXPECT_THAT(d.link.messages(), IsEmpty());
    d.clock.advance(0.1);
    if (GetParam().reply.empty())
        EXPECT_THAT(d.link.messages(), IsEmpty());
    else
        EXPECT_THAT(d.link.messages(), ElementsAre(GetParam().reply));
}

// No firmware, code or id is given, so the replies expected for this device also fix the defaults:
// id 10, code KF (4B 46), version 2.0.1, build 7 and tier 1.
const std::string v2_display = R"({"kind":"display","reply_ms":5})";

// In the KZ row the reply can be read against its rig: 05 is the device id, 4B 5A the code, 01 0A
// 03 version 1.10.3, then build 3 and tier 0. The silent rows cover a request to another id (11),
// one with an extra byte before F7, a message with 02 in place of 01, and a device that is no
// display.
INSTANTIATE_TEST_SUITE_P(
    table, identity,
    testing::Values(
        identity_case{v2_display, "F0 7E 7F 06 01 F7",
                      "F0 7E 10 06 02 00 5A 1E 4B 46 00 00 02 00 01 07 01 F7"},
        identity_case{v2_display, "F0 7E 10 06 01 F7",
                      "F0 7E 10 06 02 00 5A 1E 4B 46 00 00 02 00 01 07 01 F7"},
        identity_case{v2_display, "F0 7E 11 06 01 F7", ""},
        identity_case{v2_display, "F0 7E 7F 06 01 00 F7", ""},
        identity_case{v2_display, "F0 7E 7F 06 02 F7", ""},
        identity_case{R"({"kind":"display","code":"KZ","firmware":"1.10.3","build":3,"device_id":5,)"
                      R"("cjk_tier":0,"reply_ms":5})",
                      "F0 7E 05 06 01 F7", "F0 7E 05 06 02 00 5A 1E 4B 5A 00 00 01 0A 03 03 00 F7"},
        identity_case{R"({"kind":"display","code":"KV","firmware":"1.9.2","reply_ms":5})",
                      "F0 7E 7F 06 01 F7", "F0 7E 10 06 02 00 5A 1E 4B 56 00 00 01 09 02 07 01 F7"},
        identity_case{R"({"kind":"controller","reply_ms":5})", "F0 7E 7F 06 01 F7", ""}));

// `script` is in the format of `rigged_display::play` and `shown` in that of `summary`.
struct decode_case {
    std::string firmware;
    std::vector<std::string> script;
    std::string shown;
};

class decoding : public testing::TestWithParam<decode_case> {};

// The whole summary is compared, counters included. In the first `render_model` row, 1.9.3 takes a
// V2 frame at 0 and is busy until 200: the frames at 100 and 199.9 are dropped, and the one at
// exactly 200 is decoded, giving frames=2 dropped=2. In the second row a V2 frame dropped at 150
// does not extend the busy time, so a frame at 200 still gets in. FA is accepted even while busy.
TEST_P(decoding, frames_become_what_the_display_shows) {
    rigged_display d{display(GetParam().firmware)};
    d.play(GetParam().script);
    EXPECT_EQ(d.shown(), GetParam().shown);
}

// A frame with the space but no text, F0 62 20 F7, clears its field and counts, while F0 62 F7
// without the space is ignored. Frames can count without changing anything: "NO" in the 65 frame,
// 66 with a text, and the letter 7A. FA and FC switch `playing` but are not frames.
INSTANTIATE_TEST_SUITE_P(
    legacy_frames, decoding,
    testing::Values(decode_case{"2.0.1",
                                {"F0 61 20 41 F7", "F0 62 20 48 45 4C 4C 4F F7", "F0 63 20 43 F7"},
                                R"(prev="A" cur="HELLO" next="C" frames=3)"},
                    decode_case{"2.0.1", {"F0 62 20 41 F7", "F0 62 20 F7"}, "frames=2"},
                    decode_case{"1.9.2",
                                {"F0 6C 20 4C 6F 6F 70 20 31 F7", "F0 74 20 31 32 30 F7"},
                                R"(loop="Loop 1" tempo="120" frames=2)"},
                    decode_case{"2.0.1", {"F0 72 20 31 F7"}, "res=1 frames=1"},
                    decode_case{"2.0.1",
                                {"F0 64 20 4B 49 56 F7", "F0 65 20 43 4F 4E 4E 45 43 54 45 44 F7"},
                                R"(host="KIV" connected=1 frames=2)"},
                    decode_case{"2.0.1", {"F0 65 20 4E 4F F7"}, "frames=1"},
                    decode_case{"2.0.1", {"F0 66 F7", "F0 66 F7"}, "flashes=2 frames=2"},
                    decode_case{"2.0.1", {"F0 66 20 78 F7", "F0 7A 20 78 F7"}, "frames=2"},
                    decode_case{"2.0.1", {"FA"}, "playing=1"}, decode_case{"2.0.1", {"FA", "FC"}, ""},
                    decode_case{"2.0.1",
                                {"F0 01 02 F7", "F0 7E 10 06 02 F7", "F0 62 F7", "90 3C 7F", "F0 62 20 41"},
                                ""}));

// V2 text travels in groups of up to seven bytes, each group led by a byte holding their top bits,
// lowest bit first. In 18 43 41 46 43 29 the lead 18 has bits 3 and 4 set, so the fourth and fifth
// bytes, 43 and 29, become C3 A9, which is é. The row with eight bytes needs a second lead: 01 7F
// gives FF. A frame with no text at all is valid and counts.
INSTANTIATE_TEST_SUITE_P(
    v2_frames, decoding,
    testing::Values(
        decode_case{"2.0.1", {"F0 00 5A 1E 01 62 18 43 41 46 43 29 F7"}, R"(cur="CAFé" frames=1)"},
        decode_case{"1.9.4", {"F0 00 5A 1E 01 61 3F 66 1D 31 64 3A 2C F7"}, R"(prev="東京" frames=1)"},
        decode_case{"2.0.1",
                    {"F0 00 5A 1E 01 63 7F 00 01 02 03 04 05 06 01 7F F7"},
                    "next=\"\x80\x81\x82\x83\x84\x85\x86\xFF\" frames=1"},
        decode_case{"2.0.1", {"F0 00 5A 1E 01 62 F7"}, "frames=1"},
        decode_case{"2.0.1", {"F0 00 5A 1E 01 6C 00 4C 6F 6F 70 F7"}, R"(loop="Loop" frames=1)"},
        // Legacy firmware, 2.0.0 included, ignores V2 frames entirely.
        decode_case{"1.9.2", {"F0 00 5A 1E 01 62 00 41 F7"}, ""},
        decode_case{"2.0.0", {"F0 00 5A 1E 01 62 00 41 F7", "F0 61 20 41 F7"}, R"(prev="A" frames=1)"}));

// The old receive path is busy for 200 ms after each V2 frame; frames arriving then are lost.
INSTANTIATE_TEST_SUITE_P(
    render_model, decoding,
    testing::Values(
        decode_case{"1.9.3",
                    {"@0 F0 00 5A 1E 01 62 00 58 F7", "@100 F0 63 20 59 F7", "@199.9 F0 66 F7",
                     "@200 F0 63 20 5A F7"},
                    R"(cur="X" next="Z" frames=2 dropped=2)"},
        decode_case{
            "1.9.3",
            {"@0 F0 00 5A 1E 01 62 00 58 F7", "@150 F0 00 5A 1E 01 62 00 59 F7", "@200 F0 61 20 41 F7"},
            R"(prev="A" cur="X" frames=2 dropped=1)"},
        decode_case{"1.9.3", {"@0 F0 00 5A 1E 01 62 00 58 F7", "@10 FA"}, R"(cur="X" playing=1 frames=1)"},
        decode_case{"1.9.3", {"@0 F0 61 20 41 F7", "@1 F0 62 20 42 F7"}, R"(prev="A" cur="B" frames=2)"},
        decode_case{
            "1.9.4", {"@0 F0 00 5A 1E 01 62 00 58 F7", "@1 F0 63 20 59 F7"}, R"(cur="X" next="Y" frames=2)"},
        decode_case{"3.0.0",
                    {"@0 F0 00 5A 1E 01 62 00 58 F7", "@0 F0 00 5A 1E 01 63 00 59 F7"},
                    R"(cur="X" next="Y" frames=2)"}));

TEST(display, answers_identity_requests_while_busy_rendering) {
    rigged_display d{display("1.9.3")};
    // Both messages go out at the same moment, so the request arrives at the start of the 200 ms
    // busy time. The answer is still due after the usual 5 ms.
    d.play({"F0 00 5A 1E 01 62 00 58 F7", "F0 7E 7F 06 01 F7"});
    d.clock.advance(5);
    EXPECT_THAT(d.link.messages(), ElementsAre("F0 7E 10 06 02 00 5A 1E 4B 46 00 00 01 09 03 07 01 F7"));
}

struct generation_case {
    std::string firmware;
    bool v2, fast_rx;
};

class generations : public testing::TestWithParam<generation_case> {};

// The state is read before any message is sent, so the flags can come only from the firmware in
// the rig.
TEST_P(generations, follow_the_firmware) {
    rigged_display d{display(GetParam().firmware)};
    const auto s = *d.sys.display("D");
    EXPECT_EQ(s.firmware, GetParam().firmware);
    EXPECT_EQ(s.code, "KF");
    EXPECT_EQ(s.v2, GetParam().v2);
    EXPECT_EQ(s.fast_rx, GetParam().fast_rx);
}

// Versions compare number by number: 1.10.0 is newer than 1.9.4, though as text it would sort
// before it. V2 starts at 1.9.3 and fast reception at 1.9.4, and 2.0.0 has neither despite its
// higher number.
INSTANTIATE_TEST_SUITE_P(
    table, generations,
    testing::Values(generation_case{"0.9.9", false, false}, generation_case{"1.9.2", false, false},
                    generation_case{"1.9.3", true, false}, generation_case{"1.9.4", true, true},
                    generation_case{"1.10.0", true, true}, generation_case{"2.0.0", false, false},
                    generation_case{"2.0.1", true, true}, generation_case{"3.0.0", true, true}));

TEST(display, a_reboot_clears_the_screen_and_announces_with_device_id_0) {
    rigged_display d{display("2.0.1")};
    d.play({"F0 62 20 41 F7", "FA", "F0 66 F7"});
    // Title A and the playing state are lost. The two frames counted are the title and the flash,
    // since FA is not a frame.
    d.sys.reboot("D");
    EXPECT_EQ(d.shown(), "flashes=1 frames=2") << "only the counters survive";
    d.clock.advance(5);
    // Nobody asked for this message: it follows the reboot by the reply delay and has 00 where an
    // answer to a request carries id 10.
    EXPECT_THAT(d.link.messages(), ElementsAre("F0 7E 00 06 02 00 5A 1E 4B 46 00 00 02 00 01 07 01 F7"));
}

TEST(display, a_silenced_display_neither_answers_nor_decodes_until_revived_or_rebooted) {
    rigged_display d{display("2.0.1")};
    d.sys.silence("D");
    d.play({"F0 7E 7F 06 01 F7", "F0 62 20 41 F7"});
    // Twice the reply delay passes, so a late answer would be seen too.
    d.clock.advance(10);
    EXPECT_THAT(d.link.messages(), IsEmpty());
    EXPECT_EQ(d.shown(), "");
    EXPECT_TRUE(d.sys.display("D")->silent);
    EXPECT_EQ(d.sys.received("D").size(), 2u) << "the port still takes the messages";

    d.sys.revive("D");
    d.play({"F0 62 20 41 F7"});
    // frames=1 shows that the title sent during the silence was not kept and decoded afterwards.
    EXPECT_EQ(d.shown(), R"(cur="A" frames=1)");

    d.sys.silence("D");
    d.sys.reboot("D");
    d.clock.advance(5);
    // The single message is the reboot announcement. The request sent during the first silence
    // stays unanswered even after the display is back.
    EXPECT_EQ(d.link.messages().size(), 1u);
    EXPECT_FALSE(d.sys.display("D")->silent);
}

TEST(display, replugging_powers_the_display_up_with_a_clear_screen) {
    rigged_display d{display("2.0.1")};
    d.play({"F0 62 20 41 F7"});
    d.sys.silence("D");
    d.sys.unplug("D");
    d.sys.reboot("D"); // no power: nothing happens
    d.clock.advance(10);
    d.sys.plug("D");
    // The plug clears the title and the silence but keeps the frame counter, as a reboot does. The
    // state is read through `sys`, because `link` was opened before the unplug and stays dead.
    EXPECT_EQ(d.shown(), "frames=1");
    EXPECT_FALSE(d.sys.display("D")->silent);
    EXPECT_THAT(d.link.messages(), IsEmpty());
}

// A known port that is no display gives an empty result, whereas a name missing from the rig
// throws.
TEST(display, only_displays_have_a_display_state) {
    sim::system s{sim::default_rig()};
    EXPECT_TRUE(s.display("zumi"));
    EXPECT_FALSE(s.display("Pellan 2"));
    EXPECT_FALSE(s.display("Synth"));
}

// `width` counts screen cells, not bytes or characters: 東 takes two cells and three bytes.
struct fit_case {
    std::string text;
    std::size_t width;
    std::string drawn;
};

class fitting : public testing::TestWithParam<fit_case> {};

TEST_P(fitting, cuts_with_dots_and_pads_to_the_width) {
    EXPECT_EQ(sim::fit_cells(GetParam().text, GetParam().width), GetParam().drawn);
    // This checks the table row itself: the expected text must fill the width exactly.
    EXPECT_EQ(sim::cell_width(GetParam().drawn), GetParam().width);
}

// The dots take three cells and the text gets the rest. 東京東京 in 5 cells leaves two, enough for 東.
// In 6 it leaves three, but a second wide character needs two more, so the spare cell is padded
// after the dots. A combining accent takes no cell, control and invalid bytes are drawn as "?",
// and a width of 2 has room for just two dots.
INSTANTIATE_TEST_SUITE_P(table, fitting,
                         testing::Values(fit_case{"abc", 5, "abc  "}, fit_case{"abcde", 5, "abcde"},
                                         fit_case{"abcdef", 5, "ab..."}, fit_case{"東京東京", 5, "東..."},
                                         fit_case{"東京東京", 6, "東... "},
                                         fit_case{"東京東京", 8, "東京東京"},
                                         fit_case{"e\xCC\x81t\xC3\xA9", 4, "e\xCC\x81t\xC3\xA9 "},
                                         fit_case{"a\x01\xFF", 4, "a?? "}, fit_case{"\xC3", 2, "? "},
                                         fit_case{"abc", 2, ".."}));

TEST(display, the_drawing_is_a_tidy_box_per_display) {
    rigged_display d{display("2.0.1")};
    d.play({"F0 00 5A 1E 01 62 3F 66 1D 31 64 3A 2C F7", // 東京
            "F0 63 20 41 20 56 45 52 59 20 4C 4F 4E 47 20 54 49 54 4C 45 20 54 48 41 54 20 44 4F 45 53 20 4E "
            "4F 54 20 46 49 54 20 41 4E 59 57 48 45 52 45 F7",
            "F0 72 20 31 F7", "FA", "F0 65 20 43 4F 4E 4E 45 43 54 45 44 F7"});
    const auto drawing = d.sys.draw_displays();
    std::istringstream lines{drawing};
    std::string line;
    std::size_t width = 0;
    while (std::getline(lines, line)) {
        // The first line sets the width that the others must match; 0 means not measured yet.
        // Cells are compared because 東京 takes six bytes but four cells, so byte lengths would
        // differ in a straight box.
        if (width == 0) width = sim::cell_width(line);
        EXPECT_EQ(sim::cell_width(line), width) << line;
        EXPECT_TRUE(line.front() == '+' || line.front() == '|') << line;
    }
    EXPECT_THAT(drawing, HasSubstr("| D "));
    EXPECT_THAT(drawing, HasSubstr("KF fw 2.0.1 v2"));
    EXPECT_THAT(drawing, HasSubstr("cur   東京"));
    // The title has 44 characters and its field 40 cells, so 37 characters and three dots remain.
    // The border straight after one space shows that the field is full.
    EXPECT_THAT(drawing,
                HasSubstr("next  " + std::string{"A VERY LONG TITLE THAT DOES NOT FIT A"} + "... |"));
    EXPECT_THAT(drawing, HasSubstr("RES   PLAYING   CONNECTED"));
    EXPECT_THAT(drawing, HasSubstr("dropped 0"));
    EXPECT_EQ(d.sys.display("D")->next_title, "A VERY LONG TITLE THAT DOES NOT FIT ANYWHERE")
        << "cut only in the drawing";
}

} // namespace
