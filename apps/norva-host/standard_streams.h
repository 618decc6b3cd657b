#pragma once
// norva-host's output is the same bytes on every system: each line ends in '\n'.

namespace norva_host {

// Puts standard output and standard error in binary mode where the C library would otherwise
// write "\r\n" for each '\n' (Windows). Call before anything is written.
void write_output_as_bytes();

} // namespace norva_host
