/*
 * Switches both output streams to untranslated bytes on Windows; elsewhere the function has an
 * empty body.
 */
#include "apps/norva-host/standard_streams.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace norva_host {

void write_output_as_bytes() {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace norva_host
