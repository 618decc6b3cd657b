// The pure parts of the aux port: which port a name picks, and which arguments become bytes.
#include "auxport/port_choice.h"
#include "auxport/raw_bytes.h"
#include "midi/ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using c74::min::atom;
using c74::min::atoms;
using testing::ElementsAreArray;

std::vector<midi::input_port> ports_named(const std::vector<std::string>& names) {
    std::vector<midi::input_port> ports;
    for (const auto& name : names) {
        midi::input_port port;
        port.port_name = name;
        ports.push_back(port);
    }
    return ports;
}

TEST(aux_port_choice, exact_first_then_first_substring) {
    struct choice_case {
        std::vector<std::string> names;
        std::string text;
        std::optional<std::size_t> chosen;
    };
    const choice_case cases[] = {
        {{"Synth Port", "Port"}, "Port", 1}, // exact beats an earlier substring
        {{"Port", "Synth Port"}, "Port", 0},
        {{"USB MIDI In A", "USB MIDI A"}, "USB MIDI", 0}, // first substring
        {{"USB MIDI In A", "USB MIDI A"}, "USB MIDI A", 1},
        {{"Synth Port"}, "port", std::nullopt},         // case counts
        {{"Synth Port"}, "Synth Port 2", std::nullopt}, // longer than every name
        {{}, "Port", std::nullopt},
        {{"Port A", "Port A"}, "Port A", 0},           // the first of equal names
        {{"Floor Norva", "Other"}, "", std::nullopt},  // an empty name is in every name
        {{"Floor Norva", "Other"}, " ", std::nullopt}, // so is a blank in most
        {{"Synth", " "}, " ", 1},                      // still the exact name
    };
    for (const auto& c : cases) {
        const auto ports = ports_named(c.names);
        const auto* chosen = auxport::choose_port(ports, c.text);
        const auto index = chosen ? std::optional<std::size_t>(chosen - ports.data()) : std::nullopt;
        EXPECT_EQ(index, c.chosen) << c.text;
    }
}

TEST(aux_port_bytes, keeps_only_values_that_are_bytes) {
    struct bytes_case {
        atoms args;
        std::vector<unsigned char> bytes;
    };
    const bytes_case cases[] = {
        {{240, 126, 127, 6, 1, 247}, {240, 126, 127, 6, 1, 247}},
        {{300, -1, 65}, {65}},
        {{999}, {}},
        {{0, 255, 256}, {0, 255}},
        {{4294967361LL, -4294967231LL}, {}}, // not wrapped into 65
        {{65.9, -0.5}, {65, 0}},             // the integer reading truncates toward zero
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(auxport::raw_bytes(c.args), ElementsAreArray(c.bytes));
}

} // namespace
