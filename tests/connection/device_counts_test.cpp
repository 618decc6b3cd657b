// The four device counts: sent as a group, on change only, and always on `counts`.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Controllers never answer an Identity Request, so the codes below are the only ones set.
constexpr const char* five_ports = R"({"ports":[{"name":"Pellan 1"},{"name":"Pellan 2"},{"name":"Pellan 3"},
                                                {"name":"Pellan 4"},{"name":"Pellan 5"}]})";

// The fifth record keeps an empty code, so it adds to pellan_count but to no model: two KF, one KZ
// and one KV give 2, 1, 1 and 5.
TEST(device_counts, count_each_model_and_every_record) {
    support::rig_fixture f{five_ports, "@poll 0"};
    // The bang creates the records, so it must come before record(i) is used.
    f.send("bang");
    // Drops what the bang sent, leaving only the lines of the update under test.
    f.clear();
    f.record(0).code = "KF";
    f.record(1).code = "KZ";
    f.record(2).code = "KV";
    f.record(3).code = "KF";
    f.obj().update_counts(false);
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("norva_count 2", "zumi_count 1", "varnel_duo_count 1", "pellan_count 5"));
}

TEST(device_counts, are_sent_only_on_change_unless_asked) {
    support::rig_fixture f{five_ports, "@poll 0"};
    f.send("bang");
    f.clear();
    // The bang has already sent 0, 0, 0 and 5, so an unforced update finds nothing new.
    f.obj().update_counts(false);
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());

    f.send("counts");
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 5"));

    f.clear();
    // Only the zumi count moves, from 0 to 1, yet all four lines are expected again.
    f.record(4).code = "KZ";
    f.obj().update_counts(false);
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("norva_count 0", "zumi_count 1", "varnel_duo_count 0", "pellan_count 5"));
}

// With no bang there are no records, and the request still gets four lines instead of silence.
TEST(device_counts, counts_before_any_connection_are_all_zero) {
    support::rig_fixture f;
    f.send("counts");
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 0"));
}

} // namespace
