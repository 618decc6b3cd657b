#pragma once
// The two-letter model codes of the maker's displays, as their Identity Replies carry them. Only a
// Floor Norva takes display frames and connect bursts; an empty code is a record not identified.
#include <string_view>

namespace devices {

inline constexpr std::string_view floor_norva_code = "KF";
inline constexpr std::string_view zumi_code = "KZ";
inline constexpr std::string_view varnel_duo_code = "KV";

} // namespace devices
