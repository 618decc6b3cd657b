#pragma once
// Text transforms applied before text goes into a frame.
#include <string>
#include <string_view>

namespace display {

// One '?' for each character of 0x80 and above, so that nothing but data bytes ends up inside a
// legacy frame (a byte of 0x80 or above is a status byte to every MIDI receiver). Ill-formed UTF-8
// is replaced one maximal subpart at a time, as decoders do with U+FFFD. ASCII passes unchanged.
std::string ascii_or_question_marks(std::string_view text);

// a-z to A-Z; every other byte, UTF-8 included, unchanged.
std::string upper_ascii(std::string_view text);

} // namespace display
