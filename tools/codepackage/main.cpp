// codepackage: the build side of the code packages.
//
//   codepackage pack OUTPUT NAME=FILE [NAME=FILE...]
//       writes the entries, in the given order, as the name-to-bytes container packed in the
//       LZMA-alone layout: the bytes of the text asset that a code-package bundle carries
//       ("GameLogic.dll=..." for the game-logic package, one entry per assembly for the
//       metadata package). OUTPUT is replaced whole or not at all.
//   codepackage list INPUT
//       reads a packed payload with the code loader's own reader and prints "name<TAB>size" per
//       entry (control bytes in a name as \xNN). What the loader would accept but this tool
//       never writes (a count of 0 or less, trailing bytes, a data length past the end, an
//       empty name, a NUL or invalid UTF-8 in a name, a name length in a longer form than
//       needed) is reported on stderr, one line each.
//
// Exit status 0 on success; 1 on a failure, a payload the loader refuses included (with the
// loader's error); 2 on a usage error; 3 when `list` found a payload that the loader reads but
// that was not made by this tool.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodeContainer.h"
#include "engine/core/Exceptions.h"
#include "engine/io/AtomicFile.h"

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

int List(const std::string& path) {
    codepackage::Unpacked package;
    try {
        package = codepackage::Unpack(ReadFile(path));
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "codepackage: %s: the code loader refuses it: %s: %s\n", path.c_str(), e.KindName(),
                     e.what());
        return 1;
    }
    for (const auto& [name, data] : package.entries)
        std::printf("%s\t%zu\n", CodePackage::PrintableName(name).c_str(), data.size());
    for (const auto& finding : package.findings)
        std::fprintf(stderr, "codepackage: %s: not made by codepackage: %s\n", path.c_str(), finding.text.c_str());
    return package.findings.empty() ? 0 : 3;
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
                entries.push_back({arg.substr(0, eq), ReadFile(arg.substr(eq + 1))});
            }
            engine::WriteFileAtomically(argv[2], codepackage::Pack(entries));
            return 0;
        }
        if (command == "list" && argc == 3) return List(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "codepackage: %s\n", e.what());
        return 1;
    }
    return Usage();
}
