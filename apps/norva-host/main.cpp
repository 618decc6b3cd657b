// norva-host: loads the korvane.norva plug-in, creates one box, attaches a MIDI system and sends
// the box the Max messages of a script or of standard input, printing every event as a line.
#include "apps/norva-host/input_file.h"
#include "apps/norva-host/options.h"
#include "apps/norva-host/script_runner.h"
#include "apps/norva-host/session.h"
#include "apps/norva-host/standard_streams.h"
#include "apps/norva-host/system_midi.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    using namespace norva_host;
    constexpr int cannot_start = 2;
    write_output_as_bytes();

    options o;
    try {
        o = parse_options({argv + 1, argv + argc});
        if (o.help) {
            std::cout << usage();
            return 0;
        }
        if (o.version) {
            std::cout << version_text();
            return 0;
        }
        o = resolve(o, system_midi_built_in());
    } catch (const option_error& e) {
        std::cerr << "norva-host: " << e.what() << '\n';
        if (e.show_usage) std::cerr << usage();
        return cannot_start;
    }

    std::ifstream script;
    if (!o.script_path.empty()) {
        try {
            script = open_input_file(o.script_path, "script");
        } catch (const input_error& e) {
            std::cerr << "norva-host: " << e.what() << '\n';
            return cannot_start;
        }
    }

    try {
        session s{o};
        run_script(o.script_path.empty() ? std::cin : script, s);
        s.finish();
    } catch (const setup_error& e) {
        std::cerr << "norva-host: " << e.what() << '\n';
        return cannot_start;
    } catch (const std::exception& e) {
        std::cerr << "norva-host: stopped: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
