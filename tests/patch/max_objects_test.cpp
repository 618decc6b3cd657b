// The Max objects as the player plays them: what each sends, from which outlet, in which order.
#include "tests/patch/mini_patch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace patch {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::mini_patch;

// The text goes through parse_message, so "5" arrives as a number and a quoted name with spaces as
// one atom.
struct input {
    std::size_t inlet;
    std::string message;
};

// One row of the table. Its inputs go in order to the same box, so what one stores the next one
// sees: in the "i 4" row the 7 in the right inlet prints nothing, and the bang after it prints 7.
struct object_case {
    std::string maxclass; // "newobj" for an object box
    std::string text;
    std::vector<input> inputs;
    std::vector<std::string> printed; // "oN: message", N the outlet
    // Last and defaulted, so that a row needs it only for keys beyond class and text, such as the
    // bounds of a number box or the items of a umenu.
    nlohmann::json extra = nlohmann::json::object();
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// object_case; without it a failing row would be shown as raw bytes.
void PrintTo(const object_case& c, std::ostream* os) {
    *os << c.maxclass << " [" << c.text << "]";
}

class max_object : public ::testing::TestWithParam<object_case> {};

TEST_P(max_object, sends_what_max_sends) {
    const auto& c = GetParam();
    mini_patch p;
    // add comes before print_outlets, which looks up the outlet count that add recorded and puts
    // one print under each outlet.
    p.add("box", c.maxclass, c.text, 0, 0, c.extra).print_outlets("box");
    player play{p.file(), {}};
    // Loading comes before the inputs, so what a box sends at load is printed first: "loadmess 3"
    // expects two 3s, one from here and one from its bang, and loadbang expects its bang with no
    // input at all.
    play.load();
    for (const auto& in : c.inputs)
        play.send(p.id("box"), in.inlet, parse_message(in.message));
    // Order and number both count: a message too many fails the row as surely as a missing one,
    // which is how silent inputs such as "set 0" are checked.
    EXPECT_THAT(play.printed(), ElementsAreArray(c.printed)) << c.text;
    // A box that refuses an input reports an error and may print nothing, so the printed lines
    // alone would not tell a refusal from a cold inlet.
    EXPECT_THAT(play.errors(), IsEmpty());
}

// Expected lines follow from the state built up along a row. In "- 1" the int argument makes the
// box work in ints: the cold 2.5 is kept as 2, so 5 gives 3. In "clip 1 5" the 3 in the last inlet
// lowers the upper bound, so 9 then gives 3 and "0 4 9" gives "1 3 3".
INSTANTIATE_TEST_SUITE_P(
    cases, max_object,
    ::testing::Values(
        // trigger: right to left, each outlet converting.
        object_case{"newobj", "t b i", {{0, "5"}}, {"o1: 5", "o0: bang"}},
        object_case{"newobj", "t i i b", {{0, "3.7"}}, {"o2: bang", "o1: 3", "o0: 3"}},
        object_case{"newobj", "trigger l 0", {{0, "1 2"}}, {"o1: 0", "o0: 1 2"}},
        // int: the left inlet stores and outputs, the right stores, a bang outputs.
        object_case{
            "newobj", "i 4", {{0, "bang"}, {1, "7"}, {0, "bang"}, {0, "2.9"}}, {"o0: 4", "o0: 7", "o0: 2"}},
        // + and -: the right inlet is cold; a list sets both operands.
        object_case{"newobj",
                    "+ 1",
                    {{0, "4"}, {1, "10"}, {0, "1"}, {0, "3 4"}, {0, "bang"}},
                    {"o0: 5", "o0: 11", "o0: 7", "o0: 7"}},
        object_case{"newobj", "- 1", {{0, "0"}, {1, "2.5"}, {0, "5"}}, {"o0: -1", "o0: 3"}},
        object_case{"newobj", "+ 0.5", {{0, "1"}}, {"o0: 1.5"}},
        // clip: clamps, keeps the type, its bounds from the cold inlets.
        object_case{"newobj",
                    "clip 1 5",
                    {{0, "0"}, {0, "9"}, {0, "3"}, {0, "2.5"}, {2, "3"}, {0, "9"}, {0, "0 4 9"}},
                    {"o0: 1", "o0: 5", "o0: 3", "o0: 2.5", "o0: 3", "o0: 1 3 3"}},
        // zl: len counts a message's atoms, its selector too; lookup from 0, outside goes right;
        // slice sends the rest first.
        object_case{"newobj", "zl len", {{0, "Intro \"Blue Train\" Solar"}, {0, "5"}}, {"o0: 3", "o0: 1"}},
        object_case{"newobj",
                    "zl lookup",
                    {{1, "Intro \"Blue Train\" Solar"}, {0, "1"}, {0, "3"}, {0, "-1"}, {0, "0"}},
                    {"o0: \"Blue Train\"", "o1: 3", "o1: -1", "o0: Intro"}},
        object_case{"newobj",
                    "zl slice 1",
                    {{0, "input \"Floor Norva\" 2"}, {0, "output"}},
                    {"o1: \"Floor Norva\" 2", "o0: input", "o0: output"}},
        // prepend and append: any message, a symbol without its selector; set changes the words.
        object_case{"newobj",
                    "prepend cur",
                    {{0, "symbol Solar"}, {0, "5"}, {0, "bang"}, {0, "set next"}, {0, "a b"}},
                    {"o0: cur Solar", "o0: cur 5", "o0: cur bang", "o0: next a b"}},
        object_case{"newobj", "append x", {{0, "1 2"}}, {"o0: 1 2 x"}},
        // route passes the rest; nothing left is a bang; no match leaves whole by the last outlet.
        object_case{"newobj",
                    "route a b",
                    {{0, "a 1 2"}, {0, "b"}, {0, "c 3"}, {0, "a x"}},
                    {"o0: 1 2", "o1: bang", "o2: c 3", "o0: x"}},
        object_case{"newobj", "route 1", {{0, "1 5"}, {0, "2"}}, {"o0: 5", "o1: 2"}},
        object_case{"newobj", "route a b", {{2, "c"}, {0, "c 1"}, {0, "b 1"}}, {"o1: 1", "o2: b 1"}},
        // sel: a match bangs; anything else leaves by the last outlet; the right inlet sets it.
        object_case{"newobj",
                    "sel 1 foo",
                    {{0, "1"}, {0, "foo"}, {0, "3"}, {0, "1.5"}},
                    {"o0: bang", "o1: bang", "o2: 3", "o0: bang"}},
        object_case{"newobj", "select 1", {{1, "2"}, {0, "2"}, {0, "1"}}, {"o0: bang", "o1: 1"}},
        // A message box: $1… from the message, 0 for a bang; commas make several; set is silent.
        object_case{"message",
                    "$1 $2 x",
                    {{0, "4 5"}, {0, "bang"}, {0, "cur Solar"}},
                    {"o0: 4 5 x", "o0: 0 0 x", "o0: cur Solar x"}},
        object_case{"message", "prev, next", {{0, "bang"}}, {"o0: prev", "o0: next"}},
        object_case{"message", "a", {{0, "set b c"}, {1, "d"}, {0, "bang"}}, {"o0: d"}},
        object_case{"message", "", {{0, "bang"}, {0, "set 1 2"}, {0, "bang"}}, {"o0: 1 2"}},
        // The user's boxes.
        object_case{"button", "", {{0, "5"}}, {"o0: bang"}},
        object_case{"toggle",
                    "",
                    {{0, "bang"}, {0, "bang"}, {0, "5"}, {0, "set 0"}, {0, "bang"}},
                    {"o0: 1", "o0: 0", "o0: 1", "o0: 1"}},
        object_case{"number",
                    "",
                    {{0, "9"}, {0, "0"}, {0, "2.7"}, {0, "set 3"}, {0, "bang"}},
                    {"o0: 4", "o0: 1", "o0: 2", "o0: 3"},
                    {{"minimum", 1}, {"maximum", 4}}},
        object_case{"flonum", "", {{0, "2.5"}}, {"o0: 2.5"}},
        object_case{"umenu",
                    "",
                    {{0, "1"}, {0, "9"}, {0, "clear"}, {0, "append x y"}, {0, "0"}},
                    {"o1: \"b c\"", "o0: 1", "o1: x y", "o0: 0"},
                    {{"items", {"a", ",", "b c"}}}},
        object_case{"newobj", "loadmess 3", {{0, "bang"}}, {"o0: 3", "o0: 3"}},
        object_case{"newobj", "loadbang", {}, {"o0: bang"}}));

// A cord's end decides the order: right to left, then bottom to top; each message goes all its way
// before the next cord.
TEST(max_order, fans_out_right_to_left_and_depth_first) {
    mini_patch p;
    // The positions are what is tested: x 300 goes first, then the two boxes at x 200 with y 200
    // ahead of y 100, then x 100. The cords are added in another order, so that following the
    // file's order would fail.
    p.add("go", "button", "", 0, 0)
        .obj("left", "print left", 100, 100)
        .obj("low", "print low", 200, 200)
        .obj("high", "print high", 200, 100)
        .add("right", "message", "right", 300, 100)
        .obj("deeper", "print deeper", 300, 150)
        .cord("go", 0, "left")
        .cord("go", 0, "high")
        .cord("go", 0, "right")
        .cord("go", 0, "low")
        .cord("right", 0, "deeper");
    player play{p.file(), {}};
    play.click(p.id("go"));
    // "deeper" leads because the message box passes its message down its own cord before the
    // button goes on to its next one.
    EXPECT_THAT(play.printed(), ElementsAre("deeper: right", "low: bang", "high: bang", "left: bang"));
}

TEST(max_order, a_box_wired_twice_gets_its_right_inlet_first) {
    mini_patch p;
    // The cord to the left inlet is written first, yet the right one must be served first: the 3
    // replaces the argument 1, then the 3 on the left gives 3 + 3 = 6. The other way round would
    // give 3 + 1 = 4.
    p.obj("n", "t 3", 0, 0)
        .obj("plus", "+ 1", 0, 50)
        .cord("n", 0, "plus", 0)
        .cord("n", 0, "plus", 1)
        .print_outlets("plus");
    player play{p.file(), {}};
    play.send(p.id("n"), 0, bang());
    EXPECT_THAT(play.printed(), ElementsAre("o0: 6"));
}

TEST(max_order, deferlow_waits_for_the_message_to_finish) {
    mini_patch p;
    // The trigger fires outlet 1 first, so the path through deferlow starts before the one to
    // "now". Were deferlow to pass its bang straight on, "deferred" would be printed first.
    p.obj("t", "t b b", 0, 0)
        .obj("later", "deferlow", 100, 50)
        .add("d", "message", "deferred", 100, 100)
        .obj("print", "print", 0, 150)
        .add("n", "message", "now", 0, 100)
        .cord("t", 1, "later")
        .cord("later", 0, "d")
        .cord("d", 0, "print")
        .cord("t", 0, "n")
        .cord("n", 0, "print");
    player play{p.file(), {}};
    play.send(p.id("t"), 0, bang());
    // Both lines are there once send returns, so the deferred message needs no further call to
    // run.
    EXPECT_THAT(play.printed(), ElementsAre("print: now", "print: deferred"));
}

TEST(max_names, send_receive_and_semicolons_reach_every_receiver_and_tell_typos) {
    mini_patch p;
    // The text before the first semicolon is empty and sends nothing. "there" then gets two
    // messages, "1 2" and "3", because a comma keeps the receiver; each later semicolon names a
    // new one.
    p.add("m", "message", "; there 1 2, 3; max openfile x; nowhere hello", 0, 0)
        .obj("r1", "r there", 0, 100)
        .obj("r2", "receive there", 100, 100)
        .obj("s", "s there", 200, 0)
        .obj("p1", "print one", 0, 150)
        .obj("p2", "print two", 100, 150)
        .obj("r3", "r thre", 200, 100)
        .cord("r1", 0, "p1")
        .cord("r2", 0, "p2");
    player play{p.file(), {}};
    play.click(p.id("m"));
    // The s box reaches the same two receivers as the semicolon did, by name and without a cord.
    play.send(p.id("s"), 0, parse_message("four"));
    // Each message reaches both receivers before the next one is sent, hence "1 2" twice and then
    // "3" twice.
    EXPECT_THAT(play.printed(),
                ElementsAre("one: 1 2", "two: 1 2", "one: 3", "two: 3", "one: four", "two: four"));
    // What is addressed to "max" is kept apart, and does not count as unheard although no box
    // receives that name.
    EXPECT_THAT(play.to_max(), ElementsAre("openfile x"));
    // The two sides of a misspelt name: a message whose name no box receives, and a receiver whose
    // name nothing sends to.
    EXPECT_THAT(play.unheard(), ElementsAre("nowhere: hello"));
    EXPECT_THAT(play.deaf(), ElementsAre("thre"));
    EXPECT_THAT(play.errors(), IsEmpty());
}

TEST(max_names, a_message_box_shows_what_it_holds) {
    mini_patch p;
    p.add("m", "message", "prev, next; korvane.norva.help \"Blue Train\"", 0, 0);
    player play{p.file(), {}};
    // The shown text is written anew from the parsed content, with a space before the semicolon
    // that the file's text lacks; the quotes stay, as the name is one atom.
    EXPECT_EQ(play.shown(p.id("m")), "prev, next ; korvane.norva.help \"Blue Train\"");
    // The right inlet replaces the whole content, commas and semicolon included.
    play.send(p.id("m"), 1, parse_message("0 \"Floor Norva\""));
    EXPECT_EQ(play.shown(p.id("m")), "0 \"Floor Norva\"");
}

// What Max would refuse or drop, and what does nothing in Max but shows a fault in the patch.
TEST(max_errors, unknown_boxes_bad_cords_and_misunderstood_messages_are_errors) {
    // Written by hand because mini_patch fills in the port counts from the player itself, so its
    // files could not disagree with the objects. Box b is the only sound one: a has an unknown zl
    // mode, c gives 2 inlets where clip has 3, and d names a script that is not one of the
    // header's.
    nlohmann::json file{{"patcher",
                         {{"boxes",
                           {{{"box",
                              {{"id", "a"},
                               {"maxclass", "newobj"},
                               {"text", "zl lookp"},
                               {"patching_rect", {0, 0, 50, 22}}}}},
                            {{"box",
                              {{"id", "b"},
                               {"maxclass", "newobj"},
                               {"text", "+ 1"},
                               {"numinlets", 2},
                               {"numoutlets", 1},
                               {"patching_rect", {0, 0, 50, 22}}}}},
                            {{"box",
                              {{"id", "c"},
                               {"maxclass", "newobj"},
                               {"text", "clip 0 1"},
                               {"numinlets", 2},
                               {"numoutlets", 1},
                               {"patching_rect", {0, 0, 50, 22}}}}},
                            {{"box",
                              {{"id", "d"},
                               {"maxclass", "jsui"},
                               {"filename", "other.js"},
                               {"patching_rect", {0, 0, 50, 22}}}}}}},
                          {"lines",
                           {{{"patchline", {{"source", {"b", 1}}, {"destination", {"c", 0}}}}},
                            {{"patchline", {{"source", {"b", 0}}, {"destination", {"a", 0}}}}}}}}}};
    player play{read_patcher(file), {}};
    // These are there without a call to load, the boxes' errors ahead of the cords'. Outlet 1 of b
    // is refused because "+" has only outlet 0, and the cord to a because no box was made for it.
    EXPECT_THAT(play.errors(),
                ElementsAre("a: zl: No such object",
                            "c [clip 0 1]: the file gives 2 inlets and 1 outlets, the object has 3 and 1",
                            "d: jsui: No such object", "cord b:1 -> c:0: no such outlet or inlet",
                            "cord b:0 -> a:0: no such box"));
    play.send("b", 0, parse_message("foo 1"));
    // The earlier errors stay in the list, so the new one is looked for at its end.
    EXPECT_EQ(play.errors().back(), "b [+ 1]: doesn't understand \"foo\"");
}

// attrui: it sets the attribute of the object it is wired to, and an attribute that object lacks
// is a fault at load.
TEST(max_attrui, sends_its_attribute_and_checks_the_object_has_it) {
    std::vector<std::string> received;
    // One inlet, no outlets, then what takes the messages and what answers for the attributes. The
    // first keeps a reference to received, which therefore has to outlive the player.
    external ext{1, 0, [&](const message& m) { received.push_back(text_of(m)); },
                 [](const std::string& name) -> std::optional<atoms> {
                     // An attribute the object has gives its value; nullopt means there is no such
                     // attribute, which is what "pol" runs into.
                     if (name == "poll") return atoms{1000};
                     return std::nullopt;
                 }};
    mini_patch p;
    // The object is called "ext" because the player that mini_patch asks for port counts knows an
    // external of that name.
    p.obj("obj", "ext", 0, 100).add("good", "attrui", "poll", 0, 0).add("typo", "attrui", "pol", 100, 0);
    p.cord("good", 0, "obj").cord("typo", 0, "obj");
    player play{p.file(), {{"ext", ext}}};
    play.load();
    EXPECT_THAT(play.errors(),
                ElementsAre(p.id("typo") + " [pol]: " + p.id("obj") + " [ext] has no attribute pol"));
    // The value comes from the external's own answer for "poll"; nothing has been entered yet.
    EXPECT_EQ(play.shown(p.id("good")), "1000");
    play.enter(p.id("good"), parse_message("500"));
    // The attribute's name goes ahead of the value entered. This being the only message also shows
    // that loading sent the external nothing.
    EXPECT_THAT(received, ElementsAre("poll 500"));
}

TEST(max_delay, bangs_after_its_time_and_a_new_bang_starts_it_again) {
    // The test stands in for the scheduler: events are collected with their times and run by hand,
    // so no real time passes.
    std::vector<std::pair<double, std::function<void()>>> events;
    mini_patch p;
    p.obj("d", "delay 200", 0, 0).print_outlets("d");
    player play{
        p.file(), {}, [&](double ms, std::function<void()> e) { events.emplace_back(ms, std::move(e)); }};
    play.send(p.id("d"), 0, bang());
    // The second bang does not take the first event back; both stay queued, and the outdated one
    // has to do nothing when it runs.
    play.send(p.id("d"), 0, bang());
    // ASSERT rather than EXPECT, since the lines below index both events and must not run without
    // them.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, 200);
    // The event of the first bang, now outdated: it must print nothing.
    events[0].second();
    EXPECT_THAT(play.printed(), IsEmpty());
    events[1].second();
    EXPECT_THAT(play.printed(), ElementsAre("o0: bang"));
}

} // namespace
} // namespace patch
