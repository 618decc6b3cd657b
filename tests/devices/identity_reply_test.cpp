// The Identity Reply parser and the firmware rule, as tables of received messages.
#include "devices/identity_reply.h"
#include "tests/devices/replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using devices::parse_identity_reply;
using devices_test::reply;
using devices_test::reply_fields;

// v2 and fork are never both true: the fork is a version that the rule singles out as legacy.
struct version_case {
    int major, minor, patch;
    bool v2;
    bool fork;
};

TEST(identity_reply, firmware_version_decides_v2) {
    // v2 starts at 1.9.3, with 2.0.0 as the one exception above it. Numbers are compared as
    // numbers, so 1.10.0 is newer than 1.9.3, and 127 is the largest value a MIDI data byte can
    // hold.
    const version_case cases[] = {
        {1, 9, 2, false, false}, {1, 9, 3, true, false},   {1, 10, 0, true, false}, {2, 0, 0, false, true},
        {2, 0, 1, true, false},  {3, 0, 0, true, false},   {0, 9, 9, false, false}, {1, 8, 9, false, false},
        {2, 1, 0, true, false},  {1, 9, 127, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.patch));
        const auto r = parse_identity_reply(reply({.major = c.major, .minor = c.minor, .patch = c.patch}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->is_v2, c.v2);
        // The parser's flag and the free function are held to the same column, so the two cannot
        // drift apart.
        EXPECT_EQ(devices::takes_v2({c.major, c.minor, c.patch}), c.v2);
        EXPECT_EQ(devices::is_legacy_fork({c.major, c.minor, c.patch}), c.fork);
        EXPECT_EQ(r->firmware.major, c.major);
        EXPECT_EQ(r->firmware.minor, c.minor);
        EXPECT_EQ(r->firmware.patch, c.patch);
    }
}

// The parser stores -1 for each number it could not read. One negative number is enough to make
// the version legacy: 3.-1.-1 fails although its major number alone would pass.
TEST(identity_reply, a_version_with_a_negative_number_is_legacy) {
    EXPECT_FALSE(devices::takes_v2({-1, -1, -1}));
    EXPECT_FALSE(devices::takes_v2({2, -1, 0}));
    EXPECT_FALSE(devices::takes_v2({2, 0, -1}));
    EXPECT_FALSE(devices::takes_v2({3, -1, -1}));
}

TEST(identity_reply, reads_every_field_of_a_full_reply) {
    // The values differ from one another, so a field read from the wrong byte shows up. The code
    // is K followed by the model letter, hence KZ for 'Z'.
    const auto r = parse_identity_reply(reply({.model = 'Z', .build = 42, .cjk_tier = 3, .device_id = 0x21}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, "KZ");
    EXPECT_EQ(r->device_id, 0x21);
    EXPECT_EQ(r->firmware.build, 42);
    EXPECT_EQ(r->cjk_tier, 3);
}

// Takes its own copy, so the shared good reply stays intact and calls can be nested to change
// several bytes. An index past the end throws instead of growing the message.
std::vector<int> with(std::vector<int> bytes, std::size_t at, int value) {
    bytes.at(at) = value;
    return bytes;
}

struct header_case {
    const char* what;
    std::vector<int> bytes;
    bool accepted;
};

TEST(identity_reply, header_checks) {
    const auto good = reply();
    // Most rows change a single byte of an accepted reply, so a refusal can only come from that
    // byte. Byte 2, the device ID, may be 0; byte 7 is accepted as 1A or 1E but not as 1C or 1F.
    // The seven-byte row ends just before byte 7 and is refused.
    const header_case cases[] = {
        {"the reply as displays send it", good, true},
        {"manufacturer byte 1A", with(good, 7, 0x1A), true},
        {"manufacturer byte 1E", with(good, 7, 0x1E), true},
        {"manufacturer byte 1C", with(good, 7, 0x1C), false},
        {"manufacturer byte 1F", with(good, 7, 0x1F), false},
        {"boot announcement, device ID 0", with(good, 2, 0x00), true},
        {"not SysEx", with(good, 0, 0x90), false},
        {"real-time universal", with(good, 1, 0x7F), false},
        {"not general information", with(good, 3, 0x07), false},
        {"an Identity Request", with(good, 4, 0x01), false},
        {"manufacturer first byte", with(good, 5, 0x01), false},
        {"manufacturer second byte", with(good, 6, 0x5B), false},
        {"the Identity Request itself", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, false},
        {"seven bytes of a valid header", {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x00, 0x5A}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_identity_reply(c.bytes).has_value(), c.accepted);
    }
}

// n must not exceed the size of the message, since the iterator is advanced without a check.
std::vector<int> first(std::size_t n, const std::vector<int>& bytes) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

// -1 in a version field and 0 in tier mean that the field was not read.
struct length_case {
    std::size_t n;
    int major, minor, patch, build;
    bool v2;
    int tier;
};

TEST(identity_reply, length_decides_what_is_read) {
    // Bytes 12..16 are 2 0 1 7 5 in the full reply.
    const auto full = reply({.cjk_tier = 5});
    // The version is read whole or not at all: 15 bytes already hold 2 0 1 at 12 to 14, yet all
    // four numbers stay -1 until byte 15, the build, is there. The tier at byte 16 needs byte 17
    // behind it, so it first counts at 18 bytes.
    const length_case cases[] = {
        {10, -1, -1, -1, -1, false, 0}, // the code and nothing after it
        {15, -1, -1, -1, -1, false, 0}, // a version without its build byte is not read
        {16, 2, 0, 1, 7, true, 0},
        {17, 2, 0, 1, 7, true, 0}, // a tier byte with nothing after it is not trusted
        {18, 2, 0, 1, 7, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " bytes");
        const auto r = parse_identity_reply(first(c.n, full));
        // A short reply is still accepted with its code; only the missing fields keep their
        // defaults.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->code, "KF");
        EXPECT_EQ(r->firmware.major, c.major);
        EXPECT_EQ(r->firmware.minor, c.minor);
        EXPECT_EQ(r->firmware.patch, c.patch);
        EXPECT_EQ(r->firmware.build, c.build);
        EXPECT_EQ(r->is_v2, c.v2);
        EXPECT_EQ(r->cjk_tier, c.tier);
    }
}

struct code_case {
    const char* what;
    std::vector<int> bytes;
    const char* code; // empty: not accepted
};

TEST(identity_reply, model_code_scan) {
    const auto good = reply();
    // The scan looks for a K directly followed by F, Z or V and takes the first such pair. After a
    // failed K it moves on by one byte, not two: in K K Z the second K still pairs with Z. It does
    // not stop at the version field, so a pair at bytes 12 and 13 counts, and a K with nothing
    // after it is no pair.
    const code_case cases[] = {
        {"KF", reply({.model = 'F'}), "KF"},
        {"KZ", reply({.model = 'Z'}), "KZ"},
        {"KV", reply({.model = 'V'}), "KV"},
        {"K followed by X", reply({.model = 'X'}), ""},
        {"lower-case f", reply({.model = 'f'}), ""},
        {"no K at all", with(good, 8, 0x00), ""},
        {"the code further on", with(with(with(good, 8, 0x01), 10, 0x4B), 11, 'V'), "KV"},
        {"the first pair wins", with(with(good, 10, 0x4B), 11, 'V'), "KF"},
        {"a K before a non-model letter, then the code", with(with(with(good, 8, 0x4B), 9, 0x4B), 10, 'Z'),
         "KZ"},
        {"the pair found in the version bytes", with(with(with(good, 8, 0x00), 12, 0x4B), 13, 'Z'), "KZ"},
        {"K as the last byte", {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x00, 0x5A, 0x1E, 0x00, 0x4B}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = parse_identity_reply(c.bytes);
        if (std::string{c.code}.empty()) {
            EXPECT_FALSE(r);
        } else {
            // Must stop the test here, because the next line dereferences the result.
            ASSERT_TRUE(r);
            EXPECT_EQ(r->code, c.code);
        }
    }
}

} // namespace
