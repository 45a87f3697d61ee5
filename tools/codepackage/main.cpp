// codepackage: the build side of the code packages.
//
//   codepackage pack OUTPUT NAME=FILE [NAME=FILE...]
//       writes the entries, in the given order, as the name-to-bytes container packed in the
//       LZMA-alone layout: the bytes of the text asset that a code-package bundle carries
//       ("GameLogic.dll=..." for the game-logic package, one entry per assembly for the
//       metadata package).
//   codepackage list INPUT
//       prints "name<TAB>size" per entry of a packed payload.
//
// Exit status 0 on success, 1 on a failure (with a message), 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodeContainer.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: codepackage pack OUTPUT NAME=FILE [NAME=FILE...]\n       codepackage list INPUT\n");
    return 2;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string command = argv[1];
    try {
        if (command == "pack") {
            if (argc < 4) return Usage();
            std::vector<codepackage::Entry> entries;
            for (int i = 3; i < argc; ++i) {
                std::string arg = argv[i];
                size_t eq = arg.find('=');
                if (eq == std::string::npos || eq == 0) return Usage();
                entries.emplace_back(arg.substr(0, eq), ReadFile(arg.substr(eq + 1)));
            }
            WriteFile(argv[2], codepackage::Pack(entries));
            return 0;
        }
        if (command == "list" && argc == 3) {
            for (const auto& [name, data] : codepackage::Unpack(ReadFile(argv[2])))
                std::printf("%s\t%zu\n", name.c_str(), data.size());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "codepackage: %s\n", e.what());
        return 1;
    }
    return Usage();
}
