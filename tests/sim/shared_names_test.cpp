// Ports that share a name, as real systems list them: two identical devices, and a device whose
// input and output are given as two entries.
#include "tests/sim/sim_test_kit.h"

#include "midi/port_busy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace sim_test;
using testing::ElementsAre;
using testing::IsEmpty;

// Each device has its own ID, so a reply tells which one sent it. "Split" keeps its device on the
// output entry; the input entry has none.
const char* const twins_rig = R"({"ports":[
  {"name":"Floor Norva","device":{"kind":"display","device_id":1}},
  {"name":"Floor Norva","device":{"kind":"display","device_id":2}},
  {"name":"Split","direction":"out","device":{"kind":"display","device_id":3}},
  {"name":"Split","direction":"in"}]})";

// The universal MIDI identity request. 7F addresses every device, so only the handle it is sent on
// decides who answers.
const std::string identity_request = "F0 7E 7F 06 01 F7";

template <class Port>
std::vector<std::string> names(const std::vector<Port>& ports) {
    std::vector<std::string> out;
    for (const auto& p : ports)
        out.push_back(p.port_name);
    return out;
}

// Both sides of the index-th listed entry of a name, as the object pairs them.
connection connect_nth(sim::system& s, const std::string& name, std::size_t nth) {
    connection c;
    auto config = hearing_everything();
    // The callback holds its own shared pointers to the mutex and the list, so both stay valid
    // when the connection is moved or outlived by the input.
    config.on_message = [mutex = c.mutex, heard = c.heard](const midi::message& m) {
        std::lock_guard lock{*mutex};
        heard->push_back(hex(m.bytes));
    };
    const auto observer = s.make_observer({});
    // Counts only entries with the wanted name, because the name is tested before seen is
    // increased. For nth = 1 the first match compares 0 and moves on, and the second compares 1
    // and is returned.
    const auto pick = [&](const auto& ports) {
        // Starts at zero on each call, so outputs and inputs are counted apart. For "Split", index
        // 0 is the rig's third entry among the outputs and its fourth among the inputs.
        std::size_t seen = 0;
        for (const auto& p : ports)
            if (p.port_name == name && seen++ == nth) return p;
        throw std::runtime_error{"not listed: " + name};
    };
    c.out = s.make_output({});
    c.out->open_port(pick(observer->get_output_ports()), "test");
    c.in = s.make_input(std::move(config));
    c.in->open_port(pick(observer->get_input_ports()), "test");
    return c;
}

// The device ID an identity reply carries.
int replying_device(const std::vector<std::string>& heard) {
    // No reply and several replies both give -1, which is no valid device ID, so an answer from
    // both twins cannot pass for one.
    if (heard.size() != 1 || heard[0].size() < 8) return -1;
    // Each byte takes three characters in the hex text, so the third byte, the device ID, starts
    // at offset 6: "F0 7E 02 ..." gives 2.
    return std::stoi(heard[0].substr(6, 2), nullptr, 16);
}

TEST(shared_names, each_entry_is_listed_and_each_device_answers_on_its_own_handles) {
    sim::system s{sim::parse_rig(twins_rig)};
    const auto o = s.make_observer({});
    EXPECT_THAT(names(o->get_input_ports()), ElementsAre("Floor Norva", "Floor Norva", "Split"));
    EXPECT_THAT(names(o->get_output_ports()), ElementsAre("Floor Norva", "Floor Norva", "Split"));
    // Unlike the observer's lists, port_names gives a shared name once.
    EXPECT_THAT(s.port_names(), ElementsAre("Floor Norva", "Split"));

    auto first = connect_nth(s, "Floor Norva", 0);
    auto second = connect_nth(s, "Floor Norva", 1);
    // The second twin is asked first, while the first has heard nothing, so a reply that leaked
    // across would show.
    second.send(identity_request);
    EXPECT_THAT(first.messages(), IsEmpty());
    EXPECT_EQ(replying_device(second.messages()), 2);
    first.send(identity_request);
    EXPECT_EQ(replying_device(first.messages()), 1);
}

TEST(shared_names, a_device_on_an_output_entry_answers_through_the_input_of_its_name) {
    sim::system s{sim::parse_rig(twins_rig)};
    auto split = connect_nth(s, "Split", 0);
    split.send(identity_request);
    EXPECT_EQ(replying_device(split.messages()), 3);
    EXPECT_EQ(s.received("Split"), std::vector<sim::bytes>{hex(identity_request)});
    EXPECT_TRUE(s.display("Split"));

    // A port's own send comes once, from the input entry.
    s.send_from_port("Split", {0x90, 60, 100});
    EXPECT_THAT(split.messages(), testing::Contains("90 3C 64"));
    // The identity reply and the note. A third message would mean that the output entry had passed
    // the note on as well.
    EXPECT_EQ(split.messages().size(), 2u);
}

TEST(shared_names, a_directive_acts_on_every_entry_of_the_name) {
    sim::system s{sim::parse_rig(twins_rig)};
    auto first = connect_nth(s, "Floor Norva", 0);
    auto second = connect_nth(s, "Floor Norva", 1);

    s.send_from_port("Floor Norva", {0x80, 1, 2});
    EXPECT_EQ(first.messages().size(), 1u);
    EXPECT_EQ(second.messages().size(), 1u);

    s.fail_send("Floor Norva", "cable pulled");
    EXPECT_THROW(first.send("FA"), std::runtime_error);
    EXPECT_THROW(second.send("FA"), std::runtime_error);
    s.fail_send("Floor Norva", "");

    s.unplug("Floor Norva");
    const auto o = s.make_observer({});
    EXPECT_THAT(names(o->get_output_ports()), ElementsAre("Split"));
    // Handles opened before the unplug are dead from then on, and sending on one throws.
    EXPECT_THROW(first.send("FA"), std::runtime_error);
    EXPECT_THROW(second.send("FA"), std::runtime_error);
    s.plug("Floor Norva");
    // The observer made while the twins were out lists them again, in rig order: its lists follow
    // the current state.
    EXPECT_THAT(names(o->get_output_ports()), ElementsAre("Floor Norva", "Floor Norva", "Split"));
}

TEST(shared_names, opening_by_name_alone_finds_the_entry_with_that_side) {
    sim::system s{sim::parse_rig(twins_rig)};
    midi::input_port in;
    // Only the name is filled in, with nothing taken from an observer. The first "Split" entry has
    // no input side, so the lookup must pass over it.
    in.port_name = "Split";
    const auto input = s.make_input(hearing_everything());
    EXPECT_NO_THROW(input->open_port(in, "t"));

    sim::system empty{sim::parse_rig(R"({"ports":[]})")};
    EXPECT_THROW(empty.make_input(hearing_everything())->open_port(in, "t"), std::runtime_error);
}

TEST(faults, an_observer_fault_refuses_new_observers_while_those_made_before_still_list) {
    sim::system s{sim::parse_rig(twins_rig)};
    const auto before = s.make_observer({});
    s.fail_observer("no MIDI client");
    EXPECT_THROW(
        {
            try {
                s.make_observer({});
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "no MIDI client");
                throw;
            }
        },
        std::runtime_error);
    // The twins and the input entry of "Split"; the output entry does not count here.
    EXPECT_EQ(before->get_input_ports().size(), 3u);
    s.fail_observer("");
    EXPECT_NO_THROW(s.make_observer({}));
}

// As on Windows: each side of an entry opens once at a time. Its twin is another entry; a handle
// left dead by an unplug holds nothing.
TEST(exclusive_ports, a_second_open_of_one_side_is_refused_as_busy_until_the_first_lets_go) {
    sim::system s{sim::parse_rig(R"({"exclusive":true,"ports":[
        {"name":"Floor Norva","device":{"kind":"display","device_id":1}},
        {"name":"Floor Norva","device":{"kind":"display","device_id":2}}]})")};
    auto first = connect_nth(s, "Floor Norva", 0);
    const auto refused = [&](std::size_t nth) {
        try {
            // When the open succeeds, the returned connection is dropped at once and its handles
            // go with it.
            connect_nth(s, "Floor Norva", nth);
        } catch (const midi::port_busy& e) {
            return std::string{e.what()};
        }
        return std::string{"(opened)"};
    };
    EXPECT_EQ(refused(0), "port \"Floor Norva\" is busy: another client has it open");
    auto second = connect_nth(s, "Floor Norva", 1);
    // One number for each entry in rig order, counting its open output and input together.
    EXPECT_THAT(s.open_handles("Floor Norva"), ElementsAre(2, 2));

    second.out->close_port();
    second.in->close_port();
    EXPECT_THAT(s.open_handles("Floor Norva"), ElementsAre(2, 0));
    // The new connection is opened before the assignment replaces the old one, so this works only
    // because both old ports were closed above.
    EXPECT_NO_THROW(second = connect_nth(s, "Floor Norva", 1));

    s.unplug("Floor Norva");
    s.plug("Floor Norva");
    EXPECT_THAT(s.open_handles("Floor Norva"), ElementsAre(0, 0));
    // The variable first still exists, but its handles died with the unplug, so they no longer
    // keep the entry busy.
    EXPECT_NO_THROW(connect_nth(s, "Floor Norva", 0));
}

} // namespace
