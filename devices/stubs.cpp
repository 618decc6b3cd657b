/*
 * Gives the device list, identity and connect methods inert bodies: open_device reports failure
 * with -1, and the others return without touching state.
 */
#include "source/projects/korvane.norva/korvane.norva.h"
int norva::open_device(const midi::output_port&, const midi::input_port&) { return -1; }
void norva::close_all() {}
void norva::handle_incoming(int, const midi::message&, std::uint32_t) {}
void norva::drain() {}
void norva::parse_identity(int, const std::vector<int>&) {}
void norva::schedule_connect_bursts(int) {}
void norva::do_connect_burst(int) {}
void norva::connect_all() {}
void norva::connect_tick() {}
