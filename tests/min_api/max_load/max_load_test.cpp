// max_load_test EXTERNAL: does with korvane.norva.mxe64 what Max does, against the stand-ins for
// Max's DLLs beside this program: LoadLibrary, ext_main, then a box made, sent bang, version and
// status, and freed. Checks what the class registered and what the console shows; exits 1 with a
// FAIL line for each fault.
#include "tests/min_api/max_load/standin.h"

#include <windows.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Raised by each fail() and read only at the end of main, so one run can report many mismatches.
// Problems that leave nothing to drive (no library, no ext_main, no box) return 1 at once instead.
int failures = 0;

void fail(const std::string& what) {
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

std::vector<std::string> lines(const char* text) {
    std::vector<std::string> out;
    std::istringstream in{text};
    // getline drops the newline and adds no item for a trailing one: "a\nb\n" gives {"a", "b"},
    // and empty text gives an empty vector. A blank line in the middle stays as an empty string.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The names must be exactly these, whatever their order.
void expect_names(const char* what, const char* registered, const std::set<std::string>& expected) {
    const auto got = lines(registered);
    const std::set<std::string> names{got.begin(), got.end()};
    // The set folds repeats together, so the sizes are what reveals them: "bang\nbang\ncur" gives
    // 3 against 2. The loops below look names up in sets and would miss it.
    if (got.size() != names.size()) fail(std::string{what} + " registered twice: " + registered);
    for (const auto& name : expected)
        if (!names.count(name)) fail(std::string{what} + " lacks " + name);
    for (const auto& name : names)
        if (!expected.count(name))
            fail(std::string{what} + " has " + name + ", which the object does not declare");
    std::printf("%zu %s\n", names.size(), what);
}

bool has_line(const std::vector<std::string>& console, const std::string& line) {
    for (const auto& l : console)
        if (l == line) return true;
    return false;
}

// A message sent, the main thread's queue run; the console lines it wrote, echoed.
std::vector<std::string> send(void* box, const char* message) {
    if (!standin_send(box, message)) fail(std::string{"the box took no "} + message);
    // Must come before the console is read: output that a method defers to a qelem is written only
    // when the queue runs.
    standin_idle();
    // Reading the console also consumes it, so the returned copy is the one place a caller can
    // still find these lines.
    const auto console = lines(standin_console());
    for (const auto& line : console) {
        std::printf("[%s] %s\n", message, line.c_str());
        // rfind from position 0 can match only at the start, so "error: " further along a line
        // does not count.
        if (line.rfind("error: ", 0) == 0) fail(std::string{message} + " wrote an error: " + line);
    }
    // Outlet lines are echoed for the log but neither checked nor returned.
    for (const auto& line : lines(standin_outlets()))
        std::printf("[%s] %s\n", message, line.c_str());
    return console;
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 keeps a wrong call apart from a failed test, which exits 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: max_load_test EXTERNAL.mxe64\n");
        return 2;
    }
    // As Max does: the external's own imports (MaxAPI.dll, …) resolve to the DLLs already loaded.
    HMODULE external = LoadLibraryA(argv[1]);
    if (!external) {
        std::printf("FAIL: LoadLibrary(%s) failed with error %lu\n", argv[1], GetLastError());
        return 1;
    }
    using ext_main_fn = void (*)(void*);
    auto ext_main =
        reinterpret_cast<ext_main_fn>(reinterpret_cast<void*>(GetProcAddress(external, "ext_main")));
    if (!ext_main) {
        std::printf("FAIL: %s exports no ext_main\n", argv[1]);
        return 1;
    }
    // Has to run before the class, message and attribute queries and standin_new, which all depend
    // on what it registers.
    ext_main(nullptr);
    for (const auto& line : lines(standin_console()))
        std::printf("[ext_main] %s\n", line.c_str());

    // Comparing the whole list means no class, a second class or the same one listed twice fails
    // as well.
    if (lines(standin_classes()) != std::vector<std::string>{"korvane.norva"})
        fail(std::string{"ext_main registered in the box namespace: "} + standin_classes());
    expect_names("messages", standin_messages("korvane.norva"),
                 {"aux_close",
                  "aux_open",
                  "aux_send",
                  "autoconnect",
                  "bang",
                  "connect",
                  "counts",
                  "cur",
                  "f",
                  "fastrx_fw",
                  "flash",
                  "fw_latest",
                  "lsr",
                  "next",
                  "ports",
                  "prev",
                  "refresh",
                  "scan",
                  "sendNorvaMessage",
                  "set_debug",
                  "set_version",
                  "showNextSong",
                  "showPrevSong",
                  "showSelectedSong",
                  "status",
                  "suppress_list_playback",
                  "sysex",
                  "transport_playing",
                  "version"});
    expect_names("attributes", standin_attributes("korvane.norva"),
                 {"pace", "pace_byte", "pace_cjk", "pace_cjk_fast", "poll", "probe_direct", "probe_ports",
                  "sweep_ticks"});

    void* box = standin_new("korvane.norva");
    if (!box) {
        fail("korvane.norva made no box");
        // The console was last read after ext_main, so this prints what was written while the box
        // was being made.
        std::printf("%s", standin_console());
        return 1;
    }
    // Lines the constructor wrote have not been read yet, so they appear here under [bang], and an
    // error among them counts as a failure.
    send(box, "bang");
    const auto version = send(box, "version");
    // The empty test comes first because version[0] needs an element. The build line must be the
    // first one posted; what follows the prefix is left open.
    if (version.empty() || version[0].rfind("post: korvane.norva build ", 0) != 0)
        fail("version did not post the build line");
    const auto status = send(box, "status");
    // Unlike the build line, the heading may stand anywhere in the output, but it must match as a
    // whole line.
    if (!has_line(status, "post: === korvane.norva status ===")) fail("status did not post its heading");
    standin_free(box);
    for (const auto& line : lines(standin_console()))
        std::printf("[free] %s\n", line.c_str());

    if (failures) return 1;
    std::printf("korvane.norva loaded, made, driven and freed as Max does\n");
    return 0;
}
