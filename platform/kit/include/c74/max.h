#pragma once
// The few functions of Max's own C API (c74::max) that the object calls directly.
namespace c74::max {

// The scheduler's current time in milliseconds.
void clock_getftime(double* time);

} // namespace c74::max
