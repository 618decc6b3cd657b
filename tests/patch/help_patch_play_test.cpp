// The help patch played as a Max user plays it, around a real box with the default rig: what each
// click sends to the box, and what the page and the displays show after it.
#include "tests/patch/played_patch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace patch {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::played_patch;
using ::testing::StartsWith;

// The help patch, opened, with its box connected to the default rig's displays.
class help_patch : public ::testing::Test {
protected:
    // Runs before each test: loads the patch, bangs the box from the basic tab, lets simulated
    // time pass, then calls p.clear() so a test's p.reached() starts without this bang. Load
    // errors are asserted rather than expected, because gtest skips the test body after a fatal
    // failure here.
    void SetUp() override {
        p.play().load();
        ASSERT_THAT(p.play().errors(), IsEmpty());
        click("basic", "bang");
        p.advance(3000);
        p.clear();
    }
    player& play() { return p.play(); }
    void click(const std::string& tab, const std::string& message) {
        play().click(play().find(tab, "message", message));
    }
    // Returns a copy, so a state kept in a variable stays as it was; call this again after
    // p.advance() to see later changes.
    sim::display_state floor_norva() const { return *p.sim().display("Floor Norva"); }

    played_patch p{NORVA_HELP_PATCH, sim::default_rig()};
};

// Doesn't use the fixture, whose SetUp clicks bang: the last check needs a patch that is loaded
// and not yet clicked.
TEST(help_patch_file, opens_with_every_box_known_and_every_name_heard) {
    played_patch p{NORVA_HELP_PATCH, sim::default_rig()};
    p.play().load();
    EXPECT_THAT(p.play().errors(), IsEmpty());
    EXPECT_THAT(p.play().unheard(), IsEmpty());
    EXPECT_THAT(p.play().deaf(), IsEmpty());
    // Nothing reaches the box until the user clicks.
    EXPECT_THAT(p.reached(), IsEmpty());
}

// Every message box that reaches the box sends exactly its text, and only once; the others fill
// the page, clear the menus or ask Max for a help file or a web page.
TEST_F(help_patch, every_message_box_sends_its_text_to_the_box) {
    const std::vector<std::string> not_for_the_box{"clear"};
    for (const auto& id : play().ids_of_class("message")) {
        // A cord into the right inlet means incoming messages replace this box's content, so its
        // text is not one to compare.
        if (!play().wired_to(id, 1).empty()) continue; // a box the status fills
        const auto text = play().shown(id);
        p.clear();
        // Counted before the click because to_max() keeps growing over the loop; a larger count
        // afterwards means this click went to Max and not to the box.
        const auto to_max = play().to_max().size();
        play().click(id);
        if (play().to_max().size() > to_max ||
            std::count(not_for_the_box.begin(), not_for_the_box.end(), text)) {
            EXPECT_THAT(p.reached(), IsEmpty()) << id << " [" << text << "]";
            continue;
        }
        EXPECT_THAT(p.reached(), ElementsAre(text)) << id;
        // Lets the effects of this message play out before the next box is clicked.
        p.advance(1000);
    }
    EXPECT_THAT(play().errors(), IsEmpty());
    EXPECT_THAT(play().unheard(), IsEmpty());
}

TEST_F(help_patch, the_basic_tab_shows_the_counts_and_the_last_display_connected) {
    // The route has one outlet per argument, in the order of the arguments, and strips the matched
    // word: "norva_count 2" leaves outlet 0 as "2". Outlets 0 to 3 are therefore the four counts
    // in the order of this text.
    const auto counts = play().find("basic", "route", "norva_count zumi_count varnel_duo_count pellan_count");
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < 4; ++i)
        shown.push_back(play().shown(play().wired_from(counts, i).at(0)));
    EXPECT_THAT(shown, ElementsAre("2", "1", "0", "4"));
    const auto connected = play().wired_from(play().find("basic", "route", "connected"), 0).at(0);
    // Two atoms, a number and a name; a symbol with spaces is shown in quotes, so the name counts
    // as one.
    EXPECT_EQ(play().shown(connected), "1 \"PlayAUDIO12 Port 1\"");
    EXPECT_TRUE(floor_norva().connected);
}

TEST_F(help_patch, the_title_rows_show_on_the_displays) {
    click("basic", "prev Intro");
    click("basic", "cur Blue Train");
    click("basic", "next Solar");
    p.advance(500);
    EXPECT_THAT(p.reached(), ElementsAre("prev Intro", "cur Blue Train", "next Solar"));
    const auto shown = floor_norva();
    // The messages carry the titles in mixed case, while the display state holds them in capitals.
    EXPECT_EQ(shown.prev_title, "INTRO");
    EXPECT_EQ(shown.cur_title, "BLUE TRAIN");
    EXPECT_EQ(shown.next_title, "SOLAR");

    click("basic", "showSelectedSong Blue Train");
    click("basic", "showNextSong Solar");
    p.advance(500);
    EXPECT_EQ(floor_norva().cur_title, "BLUE TRAIN");
}

TEST_F(help_patch, the_display_tab_dials_the_tempo_flashes_and_toggles_the_transport) {
    const auto dial = play().find("display", "number");
    // The number box keeps an entry within its minimum and maximum before sending it, so 128 has
    // to lie in that range to arrive unchanged.
    play().enter(dial, parse_message("128"));
    click("display", "sendNorvaMessage l 4 BARS");
    click("display", "flash");
    const auto toggle = play().find("display", "toggle");
    // The toggle starts off, so this click sends 1 and the next one 0.
    play().click(toggle);
    p.advance(500);
    play().click(toggle);
    p.advance(500);
    EXPECT_THAT(p.reached(), ElementsAre("sendNorvaMessage t 128", "sendNorvaMessage l 4 BARS", "flash",
                                         "transport_playing 1", "transport_playing 0"));
    const auto shown = floor_norva();
    EXPECT_EQ(shown.tempo, "128");
    EXPECT_EQ(shown.loop, "4 BARS");
    EXPECT_EQ(shown.flashes, 1);
    EXPECT_FALSE(shown.playing);
}

TEST_F(help_patch, the_status_tab_lists_the_ports_into_its_menus) {
    play().click(play().find("status", "button"));
    p.advance(100);
    EXPECT_THAT(p.reached(), ElementsAre("ports"));
    std::vector<std::string> menus;
    for (const auto& id : play().ids_of_class("umenu"))
        menus.push_back(play().shown(id));
    // Each menu shows its items joined by commas, five here, and both menus get the same list.
    EXPECT_THAT(menus, ElementsAre("\"Floor Norva\", \"PlayAUDIO12 Port 1\", zumi, \"Pellan 2\", Synth",
                                   "\"Floor Norva\", \"PlayAUDIO12 Port 1\", zumi, \"Pellan 2\", Synth"));
    // Again: the menus are emptied first, not added to.
    play().click(play().find("status", "button"));
    // Appending a second listing to the first would show ten items instead of five.
    EXPECT_EQ(play().shown(play().ids_of_class("umenu").at(0)), menus.at(0));
}

// The sysex tab: what the devices answer and what becomes of the aux port show on the page.
TEST(help_patch_sysex, shows_the_answers_and_the_aux_port) {
    // The default rig plus one more port, which is there for the aux port to open and, further
    // down, to be unplugged.
    auto rig = sim::default_rig();
    sim::port_setup din;
    din.name = "PlayAUDIO12 DIN";
    rig.ports.push_back(din);
    played_patch p{NORVA_HELP_PATCH, rig};
    auto& play = p.play();
    play.load();
    play.click(play.find("basic", "message", "bang"));
    p.advance(3000);
    const auto route_aux = play.find("sysex", "route", "aux_open aux_open_failed aux_closed aux_rx");
    // The text of the first box wired to an outlet of the route: row 0 is aux_open, 1
    // aux_open_failed, 2 aux_closed and 3 aux_rx. at(0) throws if nothing is wired there.
    const auto row = [&](std::size_t outlet) { return play.shown(play.wired_from(route_aux, outlet).at(0)); };
    const auto last_sysex = play.wired_from(play.find("sysex", "r", "korvane.norva.sysex"), 0).at(0);
    p.clear();

    // Device number 127 addresses all devices, so more than one may answer and the page keeps the
    // latest answer.
    play.click(play.find("sysex", "message", "sysex 240 126 127 6 1 247"));
    p.advance(100);
    // The Identity Reply of the device that answered last, the zumi (device 18).
    EXPECT_THAT(play.shown(last_sysex), StartsWith("240 126 18 6 2 "));

    play.click(play.find("sysex", "message", "aux_open PlayAUDIO12 DIN"));
    // Has to come between aux_open and aux_close to be received. These are the bytes of the
    // request above in hexadecimal; row 3 shows them in decimal, F0 as 240 and F7 as 247.
    p.rig().sim().send_from_port("PlayAUDIO12 DIN", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    p.advance(10);
    play.click(play.find("sysex", "message", "aux_close"));
    EXPECT_THAT(p.reached(),
                ElementsAre("sysex 240 126 127 6 1 247", "aux_open PlayAUDIO12 DIN", "aux_close"));
    EXPECT_EQ(row(0), "\"PlayAUDIO12 DIN\"");
    // Still empty because the port existed when it was opened; the second attempt below fills this
    // row.
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(row(2), "\"PlayAUDIO12 DIN\"");
    EXPECT_EQ(row(3), "240 126 127 6 1 247");

    // Without such a port, the failure row says so.
    p.rig().sim().unplug("PlayAUDIO12 DIN");
    p.advance(2000);
    play.click(play.find("sysex", "message", "aux_open PlayAUDIO12 DIN"));
    // No time is advanced after the click, so the failure has to reach the page within the click
    // itself.
    EXPECT_EQ(row(1), "\"PlayAUDIO12 DIN\"");
    EXPECT_THAT(play.errors(), IsEmpty());
}

struct attribute_case {
    std::string name;
    std::string value;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// attribute_case; failures then name the attribute and value.
void PrintTo(const attribute_case& c, std::ostream* os) {
    *os << c.name << " " << c.value;
}

// The fixture's SetUp runs for each case with a new patch and rig, so a value set in one case
// doesn't reach the next.
class help_patch_attribute : public help_patch, public ::testing::WithParamInterface<attribute_case> {};

// Each attrui shows the box's value and sets it.
TEST_P(help_patch_attribute, sets_the_attribute_of_the_box) {
    const auto& c = GetParam();
    const auto id = play().find("attributes", "attrui", c.name);
    // Read from the object rather than written here, so the test holds whatever the starting value
    // is.
    const auto before = p.rig().obj().find_attribute(c.name)->get_atoms();
    EXPECT_EQ(play().shown(id), text_of(before));
    play().enter(id, parse_message(c.value));
    // The attrui puts its attribute's name before what is entered: 20 leaves as "pace 20".
    EXPECT_THAT(p.reached(), ElementsAre(c.name + " " + c.value));
    EXPECT_EQ(text_of(p.rig().obj().find_attribute(c.name)->get_atoms()), c.value);
    // The attrui stores no value of its own and asks the object each time, so this also checks the
    // way back to the page.
    EXPECT_EQ(play().shown(id), c.value);
}

// Each value is compared as text with what the object returns, so write it as it is printed back
// and within what the attribute accepts.
INSTANTIATE_TEST_SUITE_P(all, help_patch_attribute,
                         ::testing::Values(attribute_case{"pace", "20"}, attribute_case{"pace_byte", "8"},
                                           attribute_case{"pace_cjk", "300"},
                                           attribute_case{"pace_cjk_fast", "30"},
                                           attribute_case{"poll", "500"}, attribute_case{"sweep_ticks", "10"},
                                           attribute_case{"probe_ports", "0"},
                                           attribute_case{"probe_direct", "1"}));

TEST_F(help_patch, the_question_tab_opens_the_help_of_the_midi_objects_and_the_web_site) {
    for (const auto* name : {"midiin", "midiout", "sysexin", "sysexout", "midiinfo"})
        click("?", std::string{"help "} + name);
    // The text after the semicolon names the receiver, max, which is taken off before sending;
    // that is why to_max() lists this message from launchbrowser on.
    play().click(play().find("?", "message", "; max launchbrowser https://www.korvane.com"));
    EXPECT_THAT(play().to_max(), ElementsAre("help midiin", "help midiout", "help sysexin", "help sysexout",
                                             "help midiinfo", "launchbrowser https://www.korvane.com"));
    EXPECT_THAT(p.reached(), IsEmpty());
}

TEST_F(help_patch, pellan_notes_are_printed_to_the_console) {
    p.rig().sim().send_from_port("Pellan 2", {0x90, 60, 100});
    p.advance(10);
    // The print box puts its argument and a colon before the message; 0x90 appears as 144.
    EXPECT_THAT(play().printed(), ElementsAre("korvane.norva-midi: 144 60 100"));
}

} // namespace
} // namespace patch
