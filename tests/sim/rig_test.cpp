/*
 * Checks how rig JSON becomes a rig value: which fields are filled, which defaults stand in for
 * absent keys, and what text the error carries when a rig is refused. Most tests hand a short JSON
 * literal to sim::parse_rig; one goes through a temporary file and sim::load_rig, and the last
 * reads sim::default_rig. Refusals are a table of JSON and message pairs run through one
 * parameterized body, so a new rule needs a row there and not a new test.
 */
#include "sim/rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

using testing::HasSubstr;

TEST(rig, a_port_needs_only_a_name) {
    const auto r = sim::parse_rig(R"({"ports":[{"name":"A"}]})");
    // ASSERT rather than EXPECT: indexing ports[0] on an empty list would be undefined behaviour.
    ASSERT_EQ(r.ports.size(), 1u);
    const auto& p = r.ports[0];
    EXPECT_EQ(p.name, "A");
    EXPECT_EQ(p.model, "");
    EXPECT_EQ(p.manufacturer, "");
    EXPECT_EQ(p.display, "");
    EXPECT_EQ(p.dir, sim::direction::both);
    EXPECT_TRUE(p.hardware);
    EXPECT_TRUE(p.plugged);
    // An absent "device" leaves the member empty. The device defaults apply only once a device
    // object is given, as port B of the next test shows.
    EXPECT_FALSE(p.device);
}

TEST(rig, every_key_is_read) {
    // The values checked on port A all differ from the defaults, so a key that was accepted but
    // ignored would fail here.
    const auto r = sim::parse_rig(R"({"ports":[
      {"name":"A","model":"M","manufacturer":"Mk","display":"D","direction":"in","hardware":false,"plugged":false,
       "device":{"kind":"display","code":"KV","firmware":"1.10.3","build":9,"device_id":0,"cjk_tier":2,"reply_ms":7.5}},
      {"name":"B","direction":"out","device":{"kind":"display"}}]})");
    const auto& a = r.ports[0];
    EXPECT_EQ(a.model, "M");
    EXPECT_EQ(a.manufacturer, "Mk");
    EXPECT_EQ(a.display, "D");
    EXPECT_EQ(a.dir, sim::direction::in);
    EXPECT_FALSE(a.hardware);
    EXPECT_FALSE(a.plugged);
    ASSERT_TRUE(a.device);
    EXPECT_EQ(a.device->code, "KV");
    // The two-digit middle part would catch a reader that takes one digit for each number.
    EXPECT_EQ(a.device->firmware, "1.10.3");
    EXPECT_EQ(a.device->build, 9);
    // Zero is a real ID, the lowest allowed. Treating it as "not given" would yield the default
    // 16.
    EXPECT_EQ(a.device->device_id, 0);
    EXPECT_EQ(a.device->cjk_tier, 2);
    // 7.5 has an exact binary form, so plain equality holds, and a fraction shows that the delay
    // is not cut to whole milliseconds.
    EXPECT_EQ(a.device->reply_ms, 7.5);

    const auto& b = r.ports[1]; // device defaults
    EXPECT_EQ(b.dir, sim::direction::out);
    EXPECT_EQ(b.device->kind, "display");
    EXPECT_EQ(b.device->code, "KF");
    EXPECT_EQ(b.device->firmware, "2.0.1");
    EXPECT_EQ(b.device->build, 7);
    EXPECT_EQ(b.device->device_id, 16);
    EXPECT_EQ(b.device->cjk_tier, 1);
    EXPECT_EQ(b.device->reply_ms, 2);
}

TEST(rig, ports_may_share_a_name) {
    const auto r = sim::parse_rig(R"({"ports":[{"name":"A"},{"name":"A"},
      {"name":"B","direction":"out"},{"name":"B","direction":"in"}]})");
    // Entries are neither merged nor reordered: index 3 is the second "B", the one whose direction
    // is "in".
    ASSERT_EQ(r.ports.size(), 4u);
    EXPECT_EQ(r.ports[3].name, "B");
    EXPECT_EQ(r.ports[3].dir, sim::direction::in);
}

struct bad_rig {
    const char* json;
    // A fragment that may occur anywhere in the message, so a row can leave out the leading "rig:
    // " or the tail.
    const char* error;
};

class rig_errors : public testing::TestWithParam<bad_rig> {};

TEST_P(rig_errors, name_the_problem_and_the_port) {
    try {
        sim::parse_rig(GetParam().json);
        // FAIL records the failure and returns, so a rig accepted by mistake does not reach the
        // catch below. An exception of another type is not caught here and fails the test too.
        FAIL() << "accepted " << GetParam().json;
    } catch (const sim::rig_error& e) {
        EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
    }
}

// Works by joining adjacent string literals, so the body must itself be a literal. It may hold
// several ports separated by commas, which is how one row gets its error on port #2.
#define PORT(body) "{\"ports\":[" body "]}"
// Supplies a valid name and kind first, so the fault under test is the only one. The body
// "build":true, for example, gives a device of kind "display" with that one bad key.
#define DEVICE(body) PORT("{\"name\":\"A\",\"device\":{\"kind\":\"display\"," body "}}")

// A port is called by its position, counted from 1, until it has a usable name, and by that name
// afterwards. 1E99999 follows JSON grammar but is too large for a double, and is reported as
// invalid JSON all the same. The rows with 128 and -1 sit just outside the range 0 to 127; the
// firmware row 1.128.0 does the same for one part of a version.
INSTANTIATE_TEST_SUITE_P(
    table, rig_errors,
    testing::Values(
        bad_rig{"{\"ports\":[", "rig: not valid JSON"},
        bad_rig{"{\"ports\":[{\"name\":\"A\",\"hardware\":1E99999}]}", "rig: not valid JSON"},
        bad_rig{"[]", "rig: expected an object with a \"ports\" list"},
        bad_rig{"{\"ports\":{}}", "expected an object with a \"ports\" list"},
        bad_rig{"{\"ports\":[],\"port\":1}", "unknown key \"port\" at the top level"},
        bad_rig{"{\"ports\":[],\"exclusive\":1}", "rig: \"exclusive\" must be true or false"},
        bad_rig{PORT("3"), "rig: port #1 must be an object"},
        bad_rig{PORT("{\"name\":\"A\"},{\"model\":\"M\"}"), "rig: port #2: missing \"name\""},
        bad_rig{PORT("{\"name\":5}"), "port #1: \"name\" must be a string"},
        bad_rig{PORT("{\"name\":\"\"}"), "\"name\" must not be empty"},
        bad_rig{PORT("{\"name\":\"A\",\"modle\":\"M\"}"), "rig: port \"A\": unknown key \"modle\""},
        bad_rig{PORT("{\"name\":\"A\",\"model\":1}"), "port \"A\": \"model\" must be a string"},
        bad_rig{PORT("{\"name\":\"A\",\"hardware\":\"yes\"}"),
                "port \"A\": \"hardware\" must be true or false"},
        bad_rig{PORT("{\"name\":\"A\",\"plugged\":0}"), "port \"A\": \"plugged\" must be true or false"},
        bad_rig{PORT("{\"name\":\"A\",\"direction\":\"up\"}"),
                "\"direction\" must be \"both\", \"in\" or \"out\""},
        bad_rig{PORT("{\"name\":\"A\",\"device\":\"display\"}"), "port \"A\": \"device\" must be an object"},
        bad_rig{PORT("{\"name\":\"A\",\"device\":{}}"), "port \"A\" device: missing \"kind\""},
        bad_rig{PORT("{\"name\":\"A\",\"device\":{\"kind\":\"synth\"}}"),
                "\"kind\" must be \"display\" or \"controller\""},
        bad_rig{DEVICE("\"colour\":1"), "port \"A\" device: unknown key \"colour\""},
        bad_rig{DEVICE("\"code\":\"XF\""), "\"code\" must be K and a capital letter"},
        bad_rig{DEVICE("\"code\":\"KFF\""), "\"code\" must be K and a capital letter"},
        bad_rig{DEVICE("\"firmware\":\"2.0\""), "\"firmware\" must be three numbers"},
        bad_rig{DEVICE("\"firmware\":\"2.0.1.4\""), "\"firmware\" must be three numbers"},
        bad_rig{DEVICE("\"firmware\":\"2.x.1\""), "\"firmware\" must be three numbers"},
        bad_rig{DEVICE("\"firmware\":\"1.128.0\""), "\"firmware\" must be three numbers"},
        bad_rig{DEVICE("\"firmware\":201"), "\"firmware\" must be a string"},
        bad_rig{DEVICE("\"build\":7.5"), "\"build\" must be a whole number from 0 to 127"},
        bad_rig{DEVICE("\"device_id\":128"), "\"device_id\" must be a whole number from 0 to 127"},
        bad_rig{DEVICE("\"cjk_tier\":-1"), "\"cjk_tier\" must be a whole number from 0 to 127"},
        bad_rig{DEVICE("\"build\":true"), "\"build\" must be a whole number"},
        bad_rig{DEVICE("\"reply_ms\":-1"), "\"reply_ms\" must be a number of milliseconds"},
        bad_rig{DEVICE("\"reply_ms\":\"2\""), "\"reply_ms\" must be a number of milliseconds"}));

#undef DEVICE
#undef PORT

TEST(rig, files_are_read_and_their_errors_name_the_file) {
    const std::string path = testing::TempDir() + "sim_rig_test.json";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before load_rig opens it.
    std::ofstream{path} << R"({"ports":[{"name":"From file"}]})";
    EXPECT_EQ(sim::load_rig(path).ports.at(0).name, "From file");

    // Opening the stream again truncates the file, so only the misspelt key is left to read.
    std::ofstream{path} << R"({"ports":[{"name":"A","hardwre":true}]})";
    EXPECT_THROW(
        {
            try {
                sim::load_rig(path);
            } catch (const sim::rig_error& e) {
                // The path goes in front of the parser's own message, which stays whole behind it.
                EXPECT_THAT(e.what(), HasSubstr(path + ": rig: port \"A\": unknown key \"hardwre\""));
                // Rethrown so that EXPECT_THROW still sees the exception and checks its type.
                throw;
            }
        },
        sim::rig_error);
    std::remove(path.c_str());
    // With the file gone, loading raises the same error type as bad content, so callers need one
    // handler for both.
    EXPECT_THROW(sim::load_rig(path), sim::rig_error);
}

TEST(rig, the_default_rig_has_both_display_generations_a_zumi_a_controller_and_a_stranger) {
    const auto r = sim::default_rig();
    std::vector<std::string> names;
    for (const auto& p : r.ports)
        names.push_back(p.name);
    // ElementsAre fixes the count and the order, and the indices used below rely on that order.
    EXPECT_THAT(names,
                testing::ElementsAre("Floor Norva", "PlayAUDIO12 Port 1", "zumi", "Pellan 2", "Synth"));

    const auto& direct = r.ports[0];
    EXPECT_EQ(direct.model, "Floor Norva");
    EXPECT_EQ(direct.manufacturer, "Korvane");
    EXPECT_EQ(direct.device->kind, "display");
    EXPECT_EQ(direct.device->code, "KF");
    EXPECT_EQ(direct.device->firmware, "2.0.1");
    EXPECT_EQ(direct.device->build, 7);
    EXPECT_EQ(direct.device->device_id, 16);
    EXPECT_EQ(direct.device->cjk_tier, 1);

    // Here the port's model is that of the host it belongs to, while the display behind it is
    // described by the device alone.
    EXPECT_EQ(r.ports[1].model, "PlayAUDIO12");
    // The older of the two firmware generations, against 2.0.1 on the first port.
    EXPECT_EQ(r.ports[1].device->firmware, "1.9.2");
    EXPECT_EQ(r.ports[2].device->code, "KZ");
    EXPECT_EQ(r.ports[3].device->kind, "controller");
    EXPECT_EQ(r.ports[3].manufacturer, "Korvane");
    EXPECT_FALSE(r.ports[4].device);
}

} // namespace
