// norva-package MODULE PACKAGE_FOLDER [NOTES_FOLDER]
//
// Loads a built plug-in as the host would (its ext_main registers its classes) and writes the
// reference page of every class it registered into PACKAGE_FOLDER/docs/<class>.maxref.xml, with
// the message arguments, descriptions and status vocabulary of NOTES_FOLDER's tables (the
// project's package/).
#include "apps/norva-package/page_notes.h"
#include "kit/maxref.h"
#include "platform/runtime/runtime.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so a failed run never leaves half a page behind.
void write_file(const fs::path& path, const std::string& content) {
    const fs::path partial = path.string() + ".partial";
    {
        std::ofstream out{partial, std::ios::binary | std::ios::trunc};
        out << content;
        out.close();
        if (!out) throw std::runtime_error{"cannot write " + partial.string()};
    }
    fs::rename(partial, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: norva-package MODULE PACKAGE_FOLDER [NOTES_FOLDER]\n"
                     "  writes PACKAGE_FOLDER/docs/<class>.maxref.xml for every class MODULE registers,\n"
                     "  with NOTES_FOLDER's message_arguments.txt, page_descriptions.txt and\n"
                     "  status_vocabulary.md\n";
        return 2;
    }
    try {
        const auto notes = argc == 4 ? norva_package::read_page_notes(argv[3]) : c74::min::page_notes{};
        // The virtual clock starts no scheduler thread; the pages need no time to pass.
        runtime::runtime host{runtime::clock_mode::virtual_time};
        host.load_module(argv[1]);
        const auto classes = c74::min::registered_classes();
        if (classes.empty()) throw std::runtime_error{std::string{argv[1]} + " registered no class"};

        const fs::path docs = fs::path{argv[2]} / "docs";
        fs::create_directories(docs);
        for (const auto* info : classes) {
            const auto page = docs / (info->name + ".maxref.xml");
            write_file(page, c74::min::make_maxref(*info, notes));
            std::cout << "norva-package: wrote " << page.string() << '\n';
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "norva-package: " << e.what() << '\n';
        return 1;
    }
}
