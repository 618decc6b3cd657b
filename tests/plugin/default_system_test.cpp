// The plug-in inside a host that chooses no MIDI system: a build with libremidi lists the machine's
// ports through it, a build without lists none and says nothing went wrong.
#include "midi/system.h"
#if NORVA_HAVE_LIBREMIDI
#include "midi/libremidi/libremidi_system.h"
#endif
#include "platform/runtime/message_line.h"
#include "platform/runtime/runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// What `ports` answers: the outlet lines, and the console lines.
struct answer {
    std::vector<std::string> outlet_lines;
    std::vector<std::string> console_lines;
};

answer ask_the_plug_in_for_its_ports() {
    answer a;
    runtime::runtime rt{runtime::clock_mode::virtual_time};
    rt.on_outlet([&a](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
        a.outlet_lines.push_back(std::to_string(n) + ": " + runtime::format_atoms(values));
    });
    rt.on_console([&a](const c74::min::object_base&, c74::min::line_kind, const std::string& text) {
        a.console_lines.push_back(text);
    });
    rt.load_module(NORVA_PLUGIN);
    auto box = rt.create_box("korvane.norva");
    box->send("ports");
    rt.run_pending();
    return a;
}

#if NORVA_HAVE_LIBREMIDI
// What `ports` would answer straight from libremidi: its ports, or its failure (a machine without
// a sound card has no ALSA sequencer).
answer what_libremidi_lists() {
    answer a;
    try {
        const auto listing = midi::libremidi_backend::make_system()->make_observer({});
        int i = 0;
        for (const auto& port : listing->get_input_ports())
            a.outlet_lines.push_back("1: " + runtime::format_atoms({"input", i++, port.port_name}));
        i = 0;
        for (const auto& port : listing->get_output_ports())
            a.outlet_lines.push_back("1: " + runtime::format_atoms({"output", i++, port.port_name}));
    } catch (const std::exception& e) {
        a.console_lines.push_back(std::string{"ports failed: "} + e.what());
    }
    return a;
}
#endif

TEST(plug_in_default_system, with_libremidi_built_in_the_plug_in_lists_the_machines_ports) {
#if NORVA_HAVE_LIBREMIDI
    midi::set_system(nullptr);
    const auto got = ask_the_plug_in_for_its_ports();
    EXPECT_THAT(midi::current_system()->name(), StartsWith("libremidi"));
    const auto machine = what_libremidi_lists();
    EXPECT_THAT(got.outlet_lines, ElementsAreArray(machine.outlet_lines));
    EXPECT_THAT(got.console_lines, ElementsAreArray(machine.console_lines));
#else
    GTEST_SKIP() << "this build has no libremidi";
#endif
}

TEST(plug_in_default_system, without_libremidi_the_plug_in_lists_no_ports_and_no_failure) {
    if (NORVA_HAVE_LIBREMIDI) GTEST_SKIP() << "this build has libremidi";
    midi::set_system(nullptr);
    const auto got = ask_the_plug_in_for_its_ports();
    EXPECT_EQ(midi::current_system()->name(), "dummy");
    EXPECT_THAT(got.outlet_lines, IsEmpty());
    EXPECT_THAT(got.console_lines, IsEmpty());
}

} // namespace
