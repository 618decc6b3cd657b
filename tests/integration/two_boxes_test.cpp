// Two boxes of the object in one patch, on the same ports. Where ports are exclusive (Windows) the
// second box cannot open what the first holds: it says so plainly, once, keeps trying quietly, and
// takes the ports over when the first box lets them go. Where ports are shared (ALSA, CoreMIDI)
// both drive every device. Either way the first box loses nothing.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

std::string rig(bool exclusive) {
    return std::string{R"({"exclusive":)"} + (exclusive ? "true" : "false") + R"(,"ports":[
        {"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display","firmware":"2.0.1"}},
        {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display","firmware":"1.9.2"}},
        {"name":"Synth"}]})";
}

const char* const displays[] = {"Floor Norva", "PlayAUDIO12 Port 1"};

std::vector<std::string> lines_of(const support::rig_fixture& f, const c74::min::object_base& box,
                                  c74::min::line_kind kind) {
    std::vector<std::string> lines;
    for (const auto& e : f.console())
        if (e.box == &box && e.kind == kind) lines.push_back(e.text);
    return lines;
}

std::vector<std::string> status_of(const support::rig_fixture& f, const c74::min::object_base& box) {
    std::vector<std::string> lines;
    for (const auto& e : f.outlet(1))
        if (e.box == &box) lines.push_back(e.text);
    return lines;
}

void expect_titles(const support::rig_fixture& f, const std::string& title) {
    for (const char* port : displays) {
        const auto shown = f.sim().display(port);
        ASSERT_TRUE(shown) << port;
        EXPECT_TRUE(shown->connected) << port;
        EXPECT_EQ(shown->cur_title, title) << port;
    }
}

std::string held(const std::string& port) {
    return "port \"" + port +
           "\" is busy: another client has it open (held by another program or another "
           "korvane.norva box)";
}

TEST(two_boxes, on_exclusive_ports_the_second_says_they_are_held_and_takes_over_when_they_are_free) {
    support::rig_fixture f{rig(true)};
    const auto& first = f.obj();
    f.send("bang");
    f.send("aux_open Synth");
    f.send("cur Opener");
    f.advance(3000);

    auto second = f.add_box();
    const auto& other = second->object();
    f.send(*second, "bang");
    f.send(*second, "aux_open Synth");
    f.send(*second, "cur Intruder");
    f.advance(60000);
    EXPECT_THAT(lines_of(f, other, c74::min::line_kind::error),
                ElementsAre("open_device failed: " + held("Floor Norva"),
                            "open_device failed: " + held("PlayAUDIO12 Port 1"),
                            "aux_open failed: " + held("Synth")));
    EXPECT_THAT(status_of(f, other), Contains("aux_open_failed Synth"));
    EXPECT_THAT(status_of(f, other), Contains("norva_count 0"));

    // The first box goes on as if alone.
    f.send("cur Encore");
    f.send("aux_send 144 60 100");
    f.advance(2000);
    EXPECT_THAT(lines_of(f, first, c74::min::line_kind::error), IsEmpty());
    expect_titles(f, "ENCORE");
    EXPECT_THAT(f.received_bytes("Synth"), ElementsAre(support::hex("90 3C 64")));

    // Once it closes, the second box's quiet retries open the ports, and its title shows.
    f.close_box();
    f.advance(20000);
    EXPECT_THAT(lines_of(f, other, c74::min::line_kind::error), testing::SizeIs(3));
    EXPECT_THAT(status_of(f, other), Contains("norva_count 2"));
    expect_titles(f, "INTRUDER");
}

TEST(two_boxes, on_shared_ports_both_drive_every_display_and_the_last_title_shows) {
    support::rig_fixture f{rig(false)};
    f.send("bang");
    auto second = f.add_box();
    f.send(*second, "bang");
    f.advance(3000);
    f.send("cur One");
    f.advance(1000);
    f.send(*second, "cur Two");
    f.advance(1000);
    EXPECT_THAT(f.errors(), IsEmpty());
    EXPECT_THAT(f.sim().open_handles("Floor Norva"), ElementsAre(4)) << "a pair for each box";
    EXPECT_THAT(status_of(f, f.obj()), Contains("norva_count 2"));
    EXPECT_THAT(status_of(f, second->object()), Contains("norva_count 2"));
    expect_titles(f, "TWO");
}

} // namespace
