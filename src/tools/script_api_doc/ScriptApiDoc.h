// ScriptApiDoc.h: the script-API reference (docs/script-api.md) made from two texts: the list of
// names the engine registers for scripts ("kind name states" lines, checked against the engine by
// its own test) and hand-written descriptions ("name | arguments -> results | meaning" lines).
// Every registered name needs a description, except the members of a described constant table and
// the members of a class described together by a "zari_cpp.Class.*" line; a description of a name
// that is not registered is a problem too, and so are two names given the same meaning (a "*" line
// may therefore cover one member only). So a name added or removed without its description, or
// described with boilerplate, makes the reference fail to build.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace script_api_doc {

struct Entry {
    std::string kind;    // class, function, method, property, constant
    std::string name;    // zari_cpp.Class.member, zari.TABLE.KEY, ...
    std::string states;  // the kinds of Lua state that have it, separated by spaces
};

struct Description {
    std::string arguments;  // "(line, column) -> integer"; empty for properties and constants
    std::string meaning;    // one line
};

// Lines starting with '#' and blank lines are skipped; other lines need three fields or more.
// Malformed lines are reported in problems ("line N: ...").
std::vector<Entry> parse_names(std::string_view text, std::vector<std::string>& problems);
std::map<std::string, Description> parse_descriptions(std::string_view text, std::vector<std::string>& problems);

struct Reference {
    std::string markdown;
    std::vector<std::string> problems;  // empty when every name is described and nothing else is
};

Reference render(const std::vector<Entry>& names, const std::map<std::string, Description>& descriptions);

}  // namespace script_api_doc
