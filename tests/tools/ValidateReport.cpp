// Checks JSON files against a JSON Schema: zorreport_validate SCHEMA FILE...
// Prints one line per broken rule and exits 1 when any file breaks one.

#include <fstream>
#include <iostream>

#include "ReportSchema.h"

namespace {

bool Read(const char* path, nlohmann::json& into) {
    std::ifstream in(path);
    into = nlohmann::json::parse(in, nullptr, false);
    if (!in && !in.eof()) return false;
    return !into.is_discarded();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zorreport_validate SCHEMA FILE...\n";
        return 2;
    }
    nlohmann::json schema;
    if (!Read(argv[1], schema)) {
        std::cerr << argv[1] << ": not JSON\n";
        return 2;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        nlohmann::json document;
        if (!Read(argv[i], document)) {
            std::cerr << argv[i] << ": not JSON\n";
            ++failed;
            continue;
        }
        const auto errors = zorconvert::testing::ValidateAgainstSchema(document, schema);
        for (const std::string& error : errors) std::cerr << argv[i] << ": " << error << "\n";
        if (!errors.empty()) ++failed;
    }
    return failed == 0 ? 0 : 1;
}
