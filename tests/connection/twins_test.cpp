// Two identical displays list under one name. A port whose open failed is tried again on its own
// entry: never on the twin a record holds, whether both were busy or one was held by another client.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Field;

std::string twins(bool exclusive) {
    return std::string{R"({"exclusive":)"} + (exclusive ? "true" : "false") + R"(,"ports":[
        {"name":"Floor Norva","device":{"kind":"display","device_id":16}},
        {"name":"Floor Norva","device":{"kind":"display","device_id":17}}]})";
}

void expect_both_twins_show(support::rig_fixture& f, const std::string& title) {
    EXPECT_EQ(f.record_count(), 2u);
    EXPECT_THAT(f.sim().open_handles("Floor Norva"), ElementsAre(2, 2)) << "each entry opened once";
    const auto shown = f.sim().displays("Floor Norva");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_THAT(shown, Each(Field(&sim::display_state::connected, true)));
    EXPECT_THAT(shown, Each(Field(&sim::display_state::cur_title, title)));
    // One record per twin: each answer is counted once.
    EXPECT_THAT(f.outlet_lines(1), testing::Contains("norva_count 2"));
    EXPECT_THAT(f.outlet_lines(1), testing::Not(testing::Contains("norva_count 3")));
}

TEST(twins, both_busy_at_the_connection_each_opens_on_its_own_entry) {
    support::rig_fixture f{twins(false)};
    f.send("cur Opener");
    f.sim().fail_open("Floor Norva", "port busy");
    f.send("bang");
    f.advance(1500);
    f.sim().fail_open("Floor Norva", "");
    f.advance(3000);
    expect_both_twins_show(f, "OPENER");
    EXPECT_THAT(f.errors(), ElementsAre("open_device failed: port busy", "open_device failed: port busy"));
}

// The second twin is held by another client until 1.5 s: the first opens at the connection.
TEST(twins, one_held_by_another_client_opens_on_its_own_entry_once_released) {
    support::rig_fixture f{twins(true)};
    auto held_out = std::make_unique<midi::midi_out>();
    auto held_in = std::make_unique<midi::midi_in>(midi::input_configuration{});
    {
        const midi::observer listing{};
        held_out->open_port(listing.get_output_ports().at(1), "another client");
        held_in->open_port(listing.get_input_ports().at(1), "another client");
    }
    f.send("cur Opener");
    f.send("bang");
    f.advance(1500);
    ASSERT_EQ(f.record_count(), 1u);
    held_in.reset();
    held_out.reset();
    f.advance(3000);
    expect_both_twins_show(f, "OPENER");
}

} // namespace
