/*
 * Tests the conversion between message text and atoms in both directions, and how an atom reads as
 * another type. Table rows pair a line with the atoms expected from it.
 */
#include "platform/runtime/message_line.h"

#include <gtest/gtest.h>

namespace {

using c74::min::atom;
using c74::min::atoms;

TEST(message_line, tokens_become_ints_floats_and_symbols) {
    struct row {
        const char* line;
        atoms expected;
    };
    // A token is a number only if all of it reads as one: 2.0 is a float, while 2.1.0 and 0x10
    // stay symbols. A quoted "" gives an empty symbol, whereas an empty line gives no atoms.
    const row rows[] = {
        {"cur hello world", {"cur", "hello", "world"}},
        {"poll 100", {"poll", 100}},
        {"fw_latest 2.0", {"fw_latest", 2.0}},
        {"fastrx_fw 2.1.0", {"fastrx_fw", "2.1.0"}},
        {"sysex -1 +5 +-5 0x10", {"sysex", -1, 5, "+-5", "0x10"}},
        {"x 1e3 .5 inf nan -", {"x", 1000.0, 0.5, "inf", "nan", "-"}},
        {"aux_open \"USB MIDI A\"", {"aux_open", "USB MIDI A"}},
        {R"(say "a \"q\" \\ b" "")", {"say", "a \"q\" \\ b", ""}},
        {"  spaced\tout  ", {"spaced", "out"}},
        {"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(runtime::parse_atoms(r.line), r.expected) << r.line;
    EXPECT_THROW(runtime::parse_atoms("aux_open \"USB"), runtime::parse_error);
}

TEST(message_line, atoms_print_with_quotes_only_where_needed) {
    EXPECT_EQ(runtime::format_atoms({"auto", 0, "Floor Norva"}), "auto 0 \"Floor Norva\"");
    // 3.0 prints as 3, so parsing the text again would yield an int instead of a float.
    EXPECT_EQ(runtime::format_atoms({"x", 2.5, 3.0, "say \"hi\""}), "x 2.5 3 \"say \\\"hi\\\"\"");
    EXPECT_EQ(runtime::format_atoms({144, 60, 100}), "144 60 100");
}

// Read as Min reads atoms: conversion operators and type().
TEST(atoms, conversions) {
    using c74::min::message_type;
    // Truncates towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(long(atom{2.9}), 2);
    EXPECT_EQ(long(atom{-2.9}), -2);
    EXPECT_EQ(long(atom{"abc"}), 0);
    EXPECT_EQ(double(atom{3}), 3.0);
    EXPECT_EQ(std::string(atom{7}), "7");
    // The string conversion writes six decimals, while atom_text() gives the short form.
    EXPECT_EQ(std::string(atom{2.5}), "2.500000");
    EXPECT_EQ(runtime::atom_text(atom{2e6}), "2e+06");
    EXPECT_EQ(atom{"x"}.type(), message_type::symbol_argument);
    EXPECT_EQ(atom{1.5}.type(), message_type::float_argument);
    EXPECT_EQ(atom{std::int64_t{1} << 40}.type(), message_type::int_argument);
    EXPECT_EQ(static_cast<long long>(atom{std::int64_t{1} << 40}), 1LL << 40);
    EXPECT_EQ(c74::min::symbol{atom{"same"}}, c74::min::symbol{"same"}) << "symbols are interned";
    EXPECT_TRUE(c74::min::symbol{atom{5}}.empty()) << "a number holds no symbol";
}

} // namespace
