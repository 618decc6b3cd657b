// The adapter's libremidi-free parts, with stand-ins for libremidi's port and result types: how
// ports keep their handles, and how libremidi's failures become exceptions.
#include "midi/libremidi/failure.h"
#include "midi/libremidi/jack/helpers.h"
#include "midi/libremidi/port_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using midi::libremidi_backend::error;
using midi::libremidi_backend::error_sink;
using midi::libremidi_backend::port_table;
using midi::libremidi_backend::throw_if_failed;

// Shaped as a libremidi port: the four texts, the api, and the operating system's numbering.
struct fake_port {
    // norva() and synth() fill these members by position: four texts, then the api, then the
    // client. A new member belongs at the end, or those initialisers put values in the wrong
    // places.
    std::string port_name, device_name, display_name, manufacturer;
    std::string api = "ALSA_SEQ";
    // No listed text shows this number. The tests read it back through find() to see which of
    // several objects with equal texts the table kept.
    int client = 0;
};

// An api that is an enum has no text to copy, unlike the string in fake_port, so the table must
// supply one of its own.
enum class fake_api { unspecified, alsa_seq, coremidi };
struct fake_enum_port {
    std::string port_name, device_name, display_name, manufacturer;
    fake_api api = fake_api::coremidi;
};

using table = port_table<fake_port, midi::output_port>;

// Two calls with different numbers give ports whose texts are all equal, as after a replug or with
// two units of one model.
fake_port norva(int client) {
    return {"Floor Norva MIDI 1", "Floor Norva", "Floor Norva", "Korvane", "ALSA_SEQ", client};
}
fake_port synth(int client) {
    return {"Synth", "", "", "", "ALSA_SEQ", client};
}

TEST(PortTable, KeepsTheTextsAndFindsTheListedPort) {
    table t;
    const auto listed = t.remember_all(std::vector{norva(20), synth(24)});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].port_name, "Floor Norva MIDI 1");
    EXPECT_EQ(listed[0].device_name, "Floor Norva");
    EXPECT_EQ(listed[0].display_name, "Floor Norva");
    EXPECT_EQ(listed[0].manufacturer, "Korvane");
    EXPECT_EQ(listed[0].api, "ALSA_SEQ");
    // 0 is kept for a port that came from no table, which the lookup test below relies on when it
    // zeroes a handle.
    EXPECT_NE(listed[0].handle, 0u);
    EXPECT_NE(listed[0].handle, listed[1].handle);
    EXPECT_EQ(t.find(listed[0])->client, 20);
    EXPECT_EQ(t.find(listed[1])->client, 24);
}

TEST(PortTable, AnEnumApiStillGetsAText) {
    port_table<fake_enum_port, midi::input_port> t;
    const auto listed = t.remember_all(std::vector{fake_enum_port{"A", "", "", "", fake_api::coremidi}});
    EXPECT_EQ(listed.at(0).api, "libremidi 2");
}

TEST(PortTable, HandlesStayAcrossListingsAndTheNewestObjectIsKept) {
    table t;
    const auto first = t.remember_all(std::vector{norva(20), synth(24)});
    const auto again = t.remember_all(std::vector{synth(24), norva(28)}); // replugged: new numbering
    // The second listing has the opposite order and norva went from client 20 to 28, yet again[1]
    // must equal first[0]: a handle follows the texts, not the position or the client number.
    EXPECT_EQ(again[1], first[0]);
    EXPECT_EQ(again[0], first[1]);
    // The port from the first listing now leads to the object of the second, so a caller that kept
    // an old copy still reaches the current numbering.
    EXPECT_EQ(t.find(first[0])->client, 28);
}

TEST(PortTable, TwoUnitsOfOneModelStayApart) {
    table t;
    // With equal texts only the order inside the listing is left to tell the units apart: the
    // first handle goes with 20, the second with 21.
    const auto listed = t.remember_all(std::vector{norva(20), norva(21)});
    ASSERT_NE(listed[0].handle, listed[1].handle);
    EXPECT_EQ(t.find(listed[0])->client, 20);
    EXPECT_EQ(t.find(listed[1])->client, 21);

    // A hot-plug report cannot say which unit it means: it must not re-point either handle.
    const auto reported = t.remember(norva(99));
    // The report is answered with the first unit's port, but the object with client 99 is stored
    // under neither handle.
    EXPECT_EQ(reported, listed[0]);
    EXPECT_EQ(t.find(listed[0])->client, 20);
    EXPECT_EQ(t.find(listed[1])->client, 21);
}

TEST(PortTable, AReportedNewPortOpensBeforeAnyListing) {
    table t;
    const auto reported = t.remember(synth(30));
    EXPECT_EQ(t.find(reported)->client, 30);
    // The listing must reuse the handle given out with the report, or the caller would see one
    // port as two.
    EXPECT_EQ(t.remember_all(std::vector{synth(31)}).at(0), reported);
}

TEST(PortTable, PortsItNeverHandedOutAreNotFound) {
    table t, other;
    const auto mine = t.remember_all(std::vector{synth(24)}).at(0);
    const auto theirs = other.remember_all(std::vector{synth(24)}).at(0);
    EXPECT_NE(mine.handle, theirs.handle); // handles are unique across tables

    // Each of the next three copies differs from a listed port in one field. Two of them keep a
    // valid handle, so find() must compare the port name and the api as well.
    auto unlisted = mine;
    unlisted.handle = 0;
    auto renamed = mine;
    renamed.port_name = "Other";
    auto other_api = mine;
    other_api.api = "JACK_MIDI";
    for (const auto& port : {unlisted, renamed, other_api, theirs})
        EXPECT_FALSE(t.find(port)) << port.port_name;
}

// Has no conversion to text, so report() must accept it among its arguments and leave it out of
// the message.
struct location {
    int line;
};

TEST(ErrorSink, ReportsBecomeOneExceptionWithLibremidisText) {
    error_sink sink;
    EXPECT_NO_THROW(sink.throw_if_any());

    // The texts are joined with "; " in the order they were reported, while the location and the
    // plain 3 leave no trace.
    sink.report(std::string_view{"error creating ALSA sequencer client object"}, location{12});
    sink.report("second", 3);
    try {
        sink.throw_if_any();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "error creating ALSA sequencer client object; second");
    }
    EXPECT_NO_THROW(sink.throw_if_any()); // thrown once, then gone
}

TEST(ErrorSink, EarlierReportsBelongToNoCallAndATextlessOneStillCounts) {
    error_sink sink;
    sink.report(std::string{"stale"});
    sink.clear();
    EXPECT_NO_THROW(sink.throw_if_any());

    // Whether something was reported can't be judged by an empty message: this report has no text
    // at all and must still throw.
    sink.report(location{1});
    EXPECT_THROW(sink.throw_if_any(), error);
}

// Shaped as libremidi's result: default-made is success, message() a string reference.
struct fake_result {
    std::string text;
    bool failed = false;
    // Only the flag is compared, so two results that differ in text alone count as equal.
    friend bool operator!=(const fake_result& a, const fake_result& b) { return a.failed != b.failed; }
    // The view points into this object. The results below are temporaries that are gone when the
    // message is checked, so the exception must own a copy of the text.
    std::string_view message() const { return text; }
};

TEST(ThrowIfFailed, OnlyAFailureThrowsAndItCarriesTheText) {
    using testing::StrEq;
    using testing::ThrowsMessage;
    EXPECT_NO_THROW(throw_if_failed(fake_result{}, "send_message"));
    EXPECT_THAT(
        [] {
            throw_if_failed(fake_result{"snd_rawmidi_write failed", true}, "send_message");
        },
        ThrowsMessage<error>(StrEq("snd_rawmidi_write failed")));
    EXPECT_THAT(
        [] {
            // Without a text the message is built from the name of the call, so what() still says
            // which step failed.
            throw_if_failed(fake_result{"", true}, "open_port");
        },
        ThrowsMessage<error>(StrEq("libremidi open_port failed")));
    // A port that someone else holds, as WinMM and ALSA raw MIDI say it.
    for (const char* held : {"Allocated", "Device or resource busy"})
        EXPECT_THAT(
            [&] {
                // The third argument goes in front of the text, joined by " failed: ". These two
                // texts also change the exception type to midi::port_busy, so a caller can tell a
                // held port from other failures.
                throw_if_failed(fake_result{held, true}, "open_port", "WinMM: opening the output \"A\"");
            },
            ThrowsMessage<midi::port_busy>(
                StrEq(std::string{"WinMM: opening the output \"A\" failed: "} + held)));
}

} // namespace

namespace jack_names {

namespace jack = midi::libremidi_backend::jack;

TEST(JackNames, TheDeviceIsTheClientPartOfTheFullName) {
    // The cut is at the first colon: the a2j name has two and must give "a2j". A name without a
    // colon has no client part, hence the empty text.
    const struct {
        const char* port;
        const char* client;
    } cases[] = {
        {"norva-echo:out", "norva-echo"},
        {"a2j:Floor Norva [20] (capture): Floor Norva MIDI 1", "a2j"},
        {"system:midi_capture_1", "system"},
        {"no colon", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jack::client_of(c.port), c.client) << c.port;
}

TEST(JackNames, OwnPortsAreThoseOfTheClientNamedExactly) {
    EXPECT_TRUE(jack::belongs_to("norva-host:libremidi input", "norva-host"));
    EXPECT_FALSE(jack::belongs_to("norva-host-01:libremidi input", "norva-host")); // another process
    // The whole text matches, but without a colon there is no client part to compare.
    EXPECT_FALSE(jack::belongs_to("norva-host", "norva-host"));
    EXPECT_FALSE(jack::belongs_to("x:y", ""));
}

TEST(JackNames, ALocalNameTakenGetsTheFirstFreeNumber) {
    // Numbering starts at 2, as the bare name counts as the first. With 2 taken, 3 is free and
    // wins, although 4 is taken as well.
    const std::vector<std::string> taken{"libremidi input", "libremidi input 2", "libremidi input 4"};
    const auto is_taken = [&](const std::string& name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    EXPECT_EQ(jack::first_free_name("libremidi input", is_taken), "libremidi input 3");
    EXPECT_EQ(jack::first_free_name("libremidi output", is_taken), "libremidi output");
}

} // namespace jack_names
