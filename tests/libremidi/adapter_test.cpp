// The libremidi adapter on whatever MIDI system this machine has. Failures must come back as
// exceptions with libremidi's text, never as silence or a crash; nothing here sends to real ports.
#include "midi/libremidi/libremidi_system.h"
#include "midi/midi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

class LibremidiAdapter : public testing::Test {
protected:
    void SetUp() override { midi::set_system(midi::libremidi_backend::make_system()); }
    void TearDown() override { midi::set_system(nullptr); }

    // The outputs of this machine, or nothing when its MIDI system fails.
    static std::optional<std::vector<midi::output_port>> outputs_if_any() {
        try {
            return midi::observer{}.get_output_ports();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

#if defined(__linux__)
bool has_alsa_sequencer() {
    return std::filesystem::exists("/dev/snd/seq");
}
#endif

TEST_F(LibremidiAdapter, NoMidiSystemIsAnExceptionWithLibremidisText) {
#if !defined(__linux__)
    GTEST_SKIP() << "only Linux machines can lack a MIDI system";
#else
    if (has_alsa_sequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    // libremidi picks ALSA, which cannot start; libremidi itself would only tell an on_error.
    const auto list = [](bool with_callbacks) {
        midi::observer_configuration config;
        if (with_callbacks) config.output_added = [](const midi::output_port&) {};
        midi::observer observer{config};
        (void)observer.get_input_ports();
        (void)observer.get_output_ports();
    };
    for (const bool with_callbacks : {false, true}) {
        try {
            list(with_callbacks);
            ADD_FAILURE() << "no MIDI system, and no exception (callbacks: " << with_callbacks << ")";
        } catch (const std::exception& e) {
            EXPECT_STRNE(e.what(), "");
        }
    }
#endif
}

TEST_F(LibremidiAdapter, SendingWithoutAnOpenPortThrowsAndNeverReachesLibremidi) {
    const unsigned char identity_request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    midi::midi_out out;
    EXPECT_THAT([&] { out.send_message(identity_request, sizeof identity_request); },
                ThrowsMessage<std::exception>(HasSubstr("is not open")));
    EXPECT_NO_THROW(out.close_port()); // nothing open, nothing to fail
}

TEST_F(LibremidiAdapter, OpeningAPortThisSystemNeverListedThrows) {
    midi::output_port stranger;
    stranger.port_name = "Floor Norva";
    stranger.api = "sim";
    stranger.handle = 7;
    midi::midi_out out;
    EXPECT_THAT([&] { out.open_port(stranger, "korvane.norva"); },
                ThrowsMessage<std::exception>(HasSubstr("\"Floor Norva\" was not listed")));
    // The failed open leaves nothing half open to send to (libremidi's ALSA raw backend would abort).
    const unsigned char note[] = {0x90, 60, 100};
    EXPECT_THAT([&] { out.send_message(note, sizeof note); },
                ThrowsMessage<std::exception>(HasSubstr("\"Floor Norva\" is not open")));

    midi::input_port stranger_in;
    stranger_in.port_name = "Floor Norva";
    midi::midi_in in{midi::input_configuration{}};
    EXPECT_THROW(in.open_port(stranger_in, "korvane.norva"), std::exception);
}

TEST_F(LibremidiAdapter, EveryObserverOfTheSystemListsTheSameHandles) {
    const auto first = outputs_if_any();
    if (!first || first->empty()) GTEST_SKIP() << "this machine lists no MIDI outputs";
    const auto second = outputs_if_any();
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
}

} // namespace
