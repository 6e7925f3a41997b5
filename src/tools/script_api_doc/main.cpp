// main.cpp: script_api_doc NAMES DESCRIPTIONS REFERENCE [--check]: writes the reference made from the
// name list and the descriptions, or with --check compares it with the file and says what differs.
// Exit status 1 when a name lacks its description (or the reverse), or the check finds a difference.
#include "ScriptApiDoc.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool read(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool check = argc == 5 && std::string(argv[4]) == "--check";
    if (argc != 4 && !check) {
        std::fprintf(stderr, "usage: script_api_doc NAMES DESCRIPTIONS REFERENCE [--check]\n");
        return 2;
    }
    std::string names_text, descriptions_text;
    if (!read(argv[1], names_text) || !read(argv[2], descriptions_text)) {
        std::fprintf(stderr, "script_api_doc: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    std::vector<std::string> problems;
    const auto names = script_api_doc::parse_names(names_text, problems);
    const auto descriptions = script_api_doc::parse_descriptions(descriptions_text, problems);
    script_api_doc::Reference reference = script_api_doc::render(names, descriptions);
    problems.insert(problems.end(), reference.problems.begin(), reference.problems.end());
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "script_api_doc: %s\n", problem.c_str());
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "script_api_doc: describe every registered name in %s\n", argv[2]);
        return 1;
    }
    if (check) {
        std::string committed;
        read(argv[3], committed);
        if (committed != reference.markdown) {
            std::fprintf(stderr, "script_api_doc: %s is not up to date; run tools/update_script_api_doc.sh\n", argv[3]);
            return 1;
        }
        return 0;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << reference.markdown;
    return out ? 0 : 1;
}
