/*
 * Gives the frame builders, output queue and display commands inert bodies: builders return an
 * empty frame, the gap is 0, and nothing is queued, sent or remembered, so a title given to
 * show_song never reaches m_cur_title.
 */
#include "source/projects/korvane.norva/korvane.norva.h"
std::vector<std::uint8_t> norva::encode7bit(std::string_view) { return {}; }
std::vector<std::uint8_t> norva::build_legacy(char, std::string_view) { return {}; }
std::vector<std::uint8_t> norva::build_v2(std::uint8_t, std::string_view) { return {}; }
std::vector<std::uint8_t> norva::build_for(bool, char, std::string_view) const { return {}; }
void norva::queue_to(std::int32_t, const std::vector<std::uint8_t>&, char) {}
void norva::send_step() {}
std::int32_t norva::gap_after(const outmsg&) const { return 0; }
void norva::show_song(char, const std::string&) {}
void norva::broadcast_legacy(char, const std::string&) {}
void norva::broadcast_flash() {}
void norva::send_norva_message(const atoms&) {}
void norva::send_transport(const atoms&) {}
void norva::send_sysex(const atoms&) {}
