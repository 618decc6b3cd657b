// The setlist example played as on stage, around a real box with the default rig: the songs
// stepped from the patch and from a Pellan footswitch, and the titles each Floor Norva shows.
#include "tests/patch/played_patch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace patch {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::played_patch;

struct titles {
    std::string prev, cur, next;
    bool operator==(const titles&) const = default;
};

// GoogleTest picks this up by name, so a failure prints {INTRO | BLUE TRAIN | SOLAR}; an empty
// title leaves a gap between the bars.
void PrintTo(const titles& t, std::ostream* os) {
    *os << "{" << t.prev << " | " << t.cur << " | " << t.next << "}";
}

class setlist : public ::testing::Test {
protected:
    void SetUp() override {
        p.play().load();
        // A fatal failure here keeps the test body from running, so no test goes on with a patch
        // that had errors at load.
        ASSERT_THAT(p.play().errors(), IsEmpty());
        // Virtual time for timers and the devices' answers. What reached the box is not cleared,
        // so the opening test can check it from the first bang.
        p.advance(3000);
    }
    player& play() { return p.play(); }
    // The buttons and number boxes, told apart by the box each one feeds or is fed by.
    std::string button_into(const std::string& id) { return play().wired_to(id, 0).at(0); }
    // Finds the message box by its text and returns the first box wired into its left inlet, the
    // one a user would click.
    std::string button_into_message(const std::string& text) {
        return button_into(play().find("", "message", text));
    }
    // back and forward: the buttons into the steps that the [+ 0] adds to the song.
    std::string step_button(const std::string& step) {
        // Follows the cords backwards: among the boxes that feed the left inlet of [+ 0], the one
        // showing "-1" or "1" is the step, and the box wired into that one is the button.
        for (const auto& id : play().wired_to(play().find("", "+", "0"), 0))
            if (play().shown(id) == step) return button_into(id);
        throw std::out_of_range{"no step " + step};
    }
    void click_back() { play().click(step_button("-1")); }
    void click_forward() { play().click(step_button("1")); }
    // The titles come back in capitals: "cur Intro" is shown as INTRO. Read it only after
    // advancing the clock, since the display follows the box with a delay.
    titles shown() const {
        const auto d = *p.sim().display("Floor Norva");
        return {d.prev_title, d.cur_title, d.next_title};
    }
    // The number box is the first target of the [set $1] message; at(0) throws if nothing is wired
    // there.
    std::string song_box() { return play().wired_from(play().find("", "message", "set $1"), 0).at(0); }
    std::string song_number() { return play().shown(song_box()); }
    std::string first_song() { return play().wired_from(play().find("", "t", "b b b"), 0).at(0); }
    std::string title_on_the_patch() {
        // Outlet 1 of [t a a] feeds the box that shows the current title, in the list's own
        // spelling and not in capitals.
        return play().shown(play().wired_from(play().find("", "t", "a a"), 1).at(0));
    }
    void footswitch(std::uint8_t status, std::uint8_t note, std::uint8_t velocity) {
        // The three raw bytes of a channel message. The short advance lets each one be handled
        // before the next is sent.
        p.rig().sim().send_from_port("Pellan 2", {status, note, velocity});
        p.advance(10);
    }

    // GoogleTest makes a new fixture for each test, so every test starts from a freshly loaded
    // patch.
    played_patch p{NORVA_SETLIST_PATCH, sim::default_rig()};
};

// On opening: connected, the first song chosen, the current title sent first.
TEST_F(setlist, opens_on_the_first_song) {
    // "prev" without a title blanks that side, as the first song has none before it.
    EXPECT_THAT(p.reached(), ElementsAre("bang", "cur Intro", "prev", "next \"Blue Train\""));
    EXPECT_THAT(play().unheard(), IsEmpty());
    EXPECT_THAT(play().deaf(), IsEmpty());
    EXPECT_EQ(shown(), (titles{"", "INTRO", "BLUE TRAIN"}));
    EXPECT_EQ(song_number(), "1");
    EXPECT_EQ(title_on_the_patch(), "Intro");
    std::vector<std::string> counts;
    // Outlet 0 of route belongs to its first argument, norva_count, so the one box wired there
    // shows 2.
    for (const auto& id : play().wired_from(
             play().find("", "route", "norva_count zumi_count varnel_duo_count pellan_count"), 0))
        counts.push_back(play().shown(id));
    EXPECT_THAT(counts, ElementsAre("2"));
}

// Forward to the last song and past it, then back past the first: the song stays within the list
// and the ends show no title.
TEST_F(setlist, steps_within_the_list_and_blanks_the_titles_past_its_ends) {
    // One press and all it must cause: the messages to the box, the titles on the display and the
    // number on the patch.
    struct step {
        bool forward;
        std::vector<std::string> reached;
        titles shown;
        std::string number;
    };
    // Four presses forward lead from song 1 to song 5 and the fifth stays at 5; four back lead to
    // 1 and the fifth stays there. A press at either end still sends all three titles again.
    const std::vector<step> steps{
        {true, {"cur \"Blue Train\"", "prev Intro", "next Solar"}, {"INTRO", "BLUE TRAIN", "SOLAR"}, "2"},
        {true,
         {"cur Solar", "prev \"Blue Train\"", "next \"Last Call\""},
         {"BLUE TRAIN", "SOLAR", "LAST CALL"},
         "3"},
        {true, {"cur \"Last Call\"", "prev Solar", "next Encore"}, {"SOLAR", "LAST CALL", "ENCORE"}, "4"},
        {true, {"cur Encore", "prev \"Last Call\"", "next"}, {"LAST CALL", "ENCORE", ""}, "5"},
        {true, {"cur Encore", "prev \"Last Call\"", "next"}, {"LAST CALL", "ENCORE", ""}, "5"},
        {false, {"cur \"Last Call\"", "prev Solar", "next Encore"}, {"SOLAR", "LAST CALL", "ENCORE"}, "4"},
        {false,
         {"cur Solar", "prev \"Blue Train\"", "next \"Last Call\""},
         {"BLUE TRAIN", "SOLAR", "LAST CALL"},
         "3"},
        {false, {"cur \"Blue Train\"", "prev Intro", "next Solar"}, {"INTRO", "BLUE TRAIN", "SOLAR"}, "2"},
        {false, {"cur Intro", "prev", "next \"Blue Train\""}, {"", "INTRO", "BLUE TRAIN"}, "1"},
        {false, {"cur Intro", "prev", "next \"Blue Train\""}, {"", "INTRO", "BLUE TRAIN"}, "1"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Leaves only this step's messages to compare with the table.
        p.clear();
        steps[i].forward ? click_forward() : click_back();
        // The messages are recorded at once, but the display needs the clock to move before it
        // shows them.
        p.advance(500);
        EXPECT_THAT(p.reached(), ElementsAreArray(steps[i].reached)) << "step " << i;
        EXPECT_EQ(shown(), steps[i].shown) << "step " << i;
        EXPECT_EQ(song_number(), steps[i].number) << "step " << i;
    }
    EXPECT_THAT(play().errors(), IsEmpty());
}

// Typing goes the same way as stepping: 3 chooses Solar with its two neighbours, and 9 is brought
// down to 5, the last song.
TEST_F(setlist, a_typed_song_number_is_kept_within_the_list) {
    const auto number = song_box();
    p.clear();
    play().enter(number, parse_message("3"));
    // No advance is needed, since the messages are recorded while enter() runs.
    EXPECT_THAT(p.reached(), ElementsAre("cur Solar", "prev \"Blue Train\"", "next \"Last Call\""));
    p.clear();
    play().enter(number, parse_message("9"));
    EXPECT_THAT(p.reached(), ElementsAre("cur Encore", "prev \"Last Call\"", "next"));
    // The number box itself is corrected too and does not keep the typed 9.
    EXPECT_EQ(song_number(), "5");
    EXPECT_EQ(title_on_the_patch(), "Encore");
}

// Note-on, channel 1: 60 steps back, 62 forward; a release (velocity 0 or note-off) and other
// notes do nothing.
TEST_F(setlist, a_pellan_footswitch_steps_back_and_forward) {
    p.clear();
    footswitch(0x90, 62, 100);
    EXPECT_THAT(p.reached(), ElementsAre("cur \"Blue Train\"", "prev Intro", "next Solar"));
    // Clears the first step, so that the empty check below speaks only for the five messages that
    // follow.
    p.clear();
    // In turn: a note-on with velocity 0, a note-off, another note, the right note on channel 2,
    // and a control change with number 62. Each differs from the working message in one respect
    // that the patch must notice.
    for (const auto& [status, note, velocity] : std::vector<std::array<std::uint8_t, 3>>{
             {0x90, 62, 0}, {0x80, 62, 64}, {0x90, 61, 100}, {0x91, 62, 100}, {0xB0, 62, 127}})
        footswitch(status, note, velocity);
    EXPECT_THAT(p.reached(), IsEmpty());
    // From song 2 forward to 3 and back to 2, which also shows that the ignored messages left the
    // song where it was.
    footswitch(0x90, 62, 100);
    footswitch(0x90, 60, 90);
    p.advance(500);
    EXPECT_EQ(song_number(), "2");
    EXPECT_EQ(shown(), (titles{"INTRO", "BLUE TRAIN", "SOLAR"}));
}

// New songs, given and chosen as the comment says: the bounds follow the list's length.
TEST_F(setlist, other_songs_bound_the_steps_by_their_number) {
    // find() compares the text from the file, so this must be the original list, whatever the box
    // holds later.
    const auto songs = play().find("", "message", "Intro \"Blue Train\" Solar \"Last Call\" Encore");
    // The right inlet of a message box replaces its content without sending it; the click below
    // sends the new list on.
    play().send(songs, 1, parse_message("Opener Closer"));
    play().click(songs);
    // Drops whatever the new list itself caused, so the count starts at the choice of the first
    // song.
    p.clear();
    play().click(first_song());
    click_forward();
    click_forward();
    p.advance(500);
    // Three groups of three: Opener on the choice of the first song, Closer on the first step, and
    // Closer again on the second, which is held at 2, the length of the new list.
    EXPECT_THAT(p.reached(), ElementsAre("cur Opener", "prev", "next Closer", "cur Closer", "prev Opener",
                                         "next", "cur Closer", "prev Opener", "next"));
    EXPECT_EQ(shown(), (titles{"OPENER", "CLOSER", ""}));
}

// Both messages arrive on the one click, flash first, before the clock moves; the display's flash
// count and playing state are read after 500 ms.
TEST_F(setlist, launch_flashes_then_starts_and_stop_stops) {
    p.clear();
    play().click(button_into(play().find("", "t", "b b")));
    EXPECT_THAT(p.reached(), ElementsAre("flash", "transport_playing 1"));
    p.advance(500);
    EXPECT_EQ(p.sim().display("Floor Norva")->flashes, 1);
    EXPECT_TRUE(p.sim().display("Floor Norva")->playing);
    // The box is found by its message text, and only the display's state is checked after this
    // click.
    play().click(button_into_message("transport_playing 0"));
    p.advance(500);
    EXPECT_FALSE(p.sim().display("Floor Norva")->playing);
}

// The loop text comes from a click on a finished message, the tempo from a number typed into the
// box that feeds [prepend sendNorvaMessage t]: 96 reaches the box as "sendNorvaMessage t 96".
TEST_F(setlist, loop_and_tempo_text_reach_the_displays) {
    p.clear();
    play().click(play().find("", "message", "sendNorvaMessage l 4 BARS"));
    play().enter(play().wired_to(play().find("", "prepend", "sendNorvaMessage t"), 0).at(0),
                 parse_message("96"));
    p.advance(500);
    EXPECT_THAT(p.reached(), ElementsAre("sendNorvaMessage l 4 BARS", "sendNorvaMessage t 96"));
    // The two atoms 4 and BARS arrive on the display as one text with a space between them.
    EXPECT_EQ(p.sim().display("Floor Norva")->loop, "4 BARS");
    EXPECT_EQ(p.sim().display("Floor Norva")->tempo, "96");
}

} // namespace
} // namespace patch
