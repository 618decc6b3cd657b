// A connection that fails as a whole (no port observer can be made while the MIDI service restarts)
// closes every device. The poll tick's own comparison of the port lists connects again once the
// ports can be listed, however the failed connection began; its line is posted once.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using testing::Contains;
using testing::ElementsAre;

constexpr const char* two_displays_and_a_spare_port = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}},
    {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display","firmware":"1.9.2"}},
    {"name":"Synth","plugged":false}]})";

const std::string observer_down = "cannot make a port observer";

struct failure_case {
    std::string name;
    std::function<void(support::rig_fixture&)> fail; // at 3000 ms, with the observer fault on
    double healed_after;                             // ms after the failure
};

void PrintTo(const failure_case& c, std::ostream* os) {
    *os << c.name;
}

class failed_connection : public testing::TestWithParam<failure_case> {};

TEST_P(failed_connection, connects_again_at_a_later_look_once_the_ports_can_be_listed) {
    const failure_case& c = GetParam();
    support::rig_fixture f{two_displays_and_a_spare_port};
    f.send("bang");
    f.advance(3000);
    ASSERT_EQ(f.record_count(), 2u);

    f.sim().fail_observer(observer_down);
    c.fail(f);
    f.advance(1000);
    ASSERT_EQ(f.record_count(), 0u);
    f.advance(c.healed_after - 1000);
    f.sim().fail_observer("");
    f.advance(32000); // a sweep at the latest
    f.send("cur \"A minute later\"");
    f.advance(2000);

    EXPECT_THAT(f.errors(), ElementsAre("auto_connect failed: " + observer_down)) << "once, retries quiet";
    EXPECT_EQ(f.record_count(), 2u);
    for (const char* port : {"Floor Norva", "PlayAUDIO12 Port 1"}) {
        const auto shown = f.sim().display(port);
        ASSERT_TRUE(shown) << port;
        EXPECT_TRUE(shown->connected) << port;
        EXPECT_EQ(shown->cur_title, "A MINUTE LATER") << port;
    }
}

std::string case_name(const testing::TestParamInfo<failure_case>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    begun_by, failed_connection,
    testing::Values(failure_case{"a_connect_command", [](auto& f) { f.send("bang"); }, 100},
                    failure_case{"a_hot_plug_reconnect", [](auto& f) { f.sim().plug("Synth"); }, 100},
                    // The first retry, at the sweep, fails too.
                    failure_case{"a_connect_command_down_for_40_s", [](auto& f) { f.send("bang"); }, 40000}),
    case_name);

// The first connect command records nothing it could trust, so the tick that lists the ports
// connects, with no line beyond the two it posted.
TEST(failed_connection, a_first_connect_command_that_meets_the_fault_recovers_as_before) {
    support::rig_fixture f{two_displays_and_a_spare_port};
    f.sim().fail_observer(observer_down);
    f.send("bang");
    f.advance(100);
    f.sim().fail_observer("");
    f.advance(12000);
    EXPECT_THAT(f.errors(),
                ElementsAre("auto_connect failed: " + observer_down, "poll enum failed: " + observer_down));
    EXPECT_EQ(f.record_count(), 2u);
    EXPECT_THAT(f.outlet_lines(1), Contains("connected 0 \"Floor Norva\""));
}

} // namespace
