// norva-patch DESCRIPTION OUTPUT
//
// Writes the Max patcher (help patch or example) that DESCRIPTION describes; see
// patch_description.h for the form of a description.
#include "patch_description.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: norva-patch DESCRIPTION OUTPUT\n"
                     "  writes the Max patcher that DESCRIPTION describes into OUTPUT\n";
        return 2;
    }
    try {
        std::ifstream in{argv[1]};
        if (!in) throw std::runtime_error{std::string{"cannot read "} + argv[1]};
        const auto patch = patchgen::parse_description(in, argv[1]);
        const std::string text = patchgen::to_max_json(patch).dump(1, '\t') + "\n";

        // Beside the target, then renamed, so a failed run never leaves half a patcher behind.
        const std::filesystem::path out{argv[2]};
        std::filesystem::create_directories(out.parent_path());
        const auto partial = out.string() + ".partial";
        {
            std::ofstream file{partial, std::ios::binary | std::ios::trunc};
            file << text;
            file.close();
            if (!file) throw std::runtime_error{"cannot write " + partial};
        }
        std::filesystem::rename(partial, out);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "norva-patch: " << e.what() << '\n';
        return 1;
    }
}
