// ScriptApiDoc.cpp: parsing the name list and the descriptions, and writing the reference.
#include "ScriptApiDoc.h"

#include <set>
#include <sstream>

namespace script_api_doc {

namespace {

// Strips spaces, tabs and CR from both ends; a line of nothing but those gives an empty string.
std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

template <class Each>
void for_each_line(std::string_view text, Each each) {
    // Every line is counted, including blank and comment lines, so a reported number is the line's
    // position in the file.
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string line = trim(text.substr(0, end));
        ++number;
        // The '#' test comes after trimming, so an indented comment line is skipped as well.
        if (!line.empty() && line[0] != '#') {
            each(number, line);
        }
        // A last line without a newline is still handled, and the loop then ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
}

// "zari_cpp.A.b" -> {"zari_cpp", "A", "b"}
std::vector<std::string> split_name(const std::string& name) {
    // An empty name gives no parts, and a trailing dot adds no empty last part, while "a..b" gives
    // an empty middle part.
    std::vector<std::string> parts;
    std::istringstream in(name);
    for (std::string part; std::getline(in, part, '.');) {
        parts.push_back(part);
    }
    return parts;
}

// A name without a dot has an empty parent, so it never matches a registered name's parent.
std::string parent_of(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string{} : name.substr(0, dot);
}

// A '|' in the text would end a Markdown table cell early, so it is escaped.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '|') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Only this exact order of the three states becomes "all"; any other set is listed with commas, so
// "nogui window" gives "nogui, window".
std::string states_text(const std::string& states) {
    if (states == "nogui thread window") {
        return "all";
    }
    std::string out;
    std::istringstream in(states);
    for (std::string state; in >> state;) {
        out += (out.empty() ? "" : ", ") + state;
    }
    return out;
}

}  // namespace

// Fields are read by whitespace; a line with only a kind and a name, or less, lacks states and is
// reported and dropped. Duplicate names are not checked here.
std::vector<Entry> parse_names(std::string_view text, std::vector<std::string>& problems) {
    std::vector<Entry> names;
    for_each_line(text, [&](int number, const std::string& line) {
        std::istringstream in(line);
        Entry entry;
        in >> entry.kind >> entry.name;
        // The states are joined again with single spaces, whatever spacing the line had, so
        // states_text sees the normalised form.
        for (std::string state; in >> state;) {
            entry.states += (entry.states.empty() ? "" : " ") + state;
        }
        if (entry.states.empty()) {
            problems.push_back("names line " + std::to_string(number) + ": kind, name and states expected");
            return;
        }
        names.push_back(entry);
    });
    return names;
}

std::map<std::string, Description> parse_descriptions(std::string_view text, std::vector<std::string>& problems) {
    std::map<std::string, Description> descriptions;
    for_each_line(text, [&](int number, const std::string& line) {
        // Only the first two '|' split the line, so further pipes stay inside the meaning.
        const auto first = line.find('|');
        const auto second = first == std::string::npos ? first : line.find('|', first + 1);
        if (second == std::string::npos) {
            problems.push_back("descriptions line " + std::to_string(number) + ": name | arguments | meaning expected");
            return;
        }
        const std::string name = trim(std::string_view(line).substr(0, first));
        Description description{trim(std::string_view(line).substr(first + 1, second - first - 1)),
                                trim(std::string_view(line).substr(second + 1))};
        // Empty arguments are allowed, as for properties and constants; an empty name or meaning
        // is not.
        if (name.empty() || description.meaning.empty()) {
            problems.push_back("descriptions line " + std::to_string(number) + ": a name and a meaning are needed");
        } else if (!descriptions.emplace(name, description).second) {
            problems.push_back("descriptions line " + std::to_string(number) + ": " + name + " described twice");
        }
    });
    return descriptions;
}

Reference render(const std::vector<Entry>& names, const std::map<std::string, Description>& descriptions) {
    Reference reference;
    std::set<std::string> registered;
    std::map<std::string, const Entry*> by_name;
    // Both lookups are built first because the checks below ask about parents, which may come
    // anywhere in the list; a name listed twice keeps its last entry in by_name.
    for (const Entry& entry : names) {
        registered.insert(entry.name);
        by_name[entry.name] = &entry;
    }
    // Members of a described constant table need no description of their own.
    auto table_member = [&](const Entry& entry) {
        // "zari.KEYS.UP" counts as a member when "zari.KEYS" is a registered constant with its own
        // description and it is a constant too.
        const std::string parent = parent_of(entry.name);
        // by_name.contains runs before by_name[parent], so the lookup never inserts an entry.
        return entry.kind == "constant" && by_name.contains(parent) && by_name[parent]->kind == "constant" &&
               descriptions.contains(parent);
    };
    // A class's "Class.*" describes every member without a description of its own.
    auto described = [&](const std::string& name) {
        // "zari_cpp.A.b" is described either by its own line or by "zari_cpp.A.*".
        return descriptions.contains(name) || descriptions.contains(parent_of(name) + ".*");
    };
    for (const Entry& entry : names) {
        if (!described(entry.name) && !table_member(entry)) {
            reference.problems.push_back(entry.name + ": registered but not described");
        }
    }
    for (const auto& [name, description] : descriptions) {
        // A wildcard such as "zari_cpp.A.*" is checked against its class "zari_cpp.A"; a bare ".*"
        // is too short and is checked as an ordinary name.
        const bool wildcard = name.size() > 2 && name.ends_with(".*");
        if (wildcard ? !registered.contains(parent_of(name)) : !registered.contains(name)) {
            reference.problems.push_back(name + ": described but not registered");
        }
    }
    // An exact description wins over the class wildcard; with neither, an empty Description still
    // lets the row be written.
    auto describe = [&](const std::string& name) {
        auto found = descriptions.find(name);
        if (found == descriptions.end()) {
            found = descriptions.find(parent_of(name) + ".*");
        }
        return found == descriptions.end() ? Description{} : found->second;
    };
    // Every row of the reference says something of its own: a meaning shared by two names (a class's
    // "*" line covering several members, or two lines alike) tells a reader nothing about either.
    std::map<std::string, std::string> meaning_owner;
    for (const Entry& entry : names) {
        const std::string meaning = describe(entry.name).meaning;
        if (meaning.empty() || table_member(entry)) {
            continue;
        }
        // The first name in list order owns a meaning; each later name with that meaning is
        // reported against it. Empty meanings are skipped because missing descriptions are already
        // reported.
        const auto [owner, first] = meaning_owner.emplace(meaning, entry.name);
        if (!first) {
            reference.problems.push_back(entry.name + ": the same meaning as " + owner->second + " (" + meaning + ")");
        }
    }

    // The Markdown is built even when problems were found; the caller decides what to do with
    // them.
    std::ostringstream md;
    md << "# Script API reference\n\n"
          "Every name the engine registers for scripts. Generated by `tools/update_script_api_doc.sh` from the\n"
          "list of registered names (`tests/script_api/surface.txt`) and the descriptions in\n"
          "`docs/script-api-notes.txt`; edit those, not this file.\n\n"
          "States: *window* is the main state of a game with a window, *nogui* the main state of a game\n"
          "started without one, *thread* a state prepared for a Lua thread; *all* means all three.\n"
          "Methods are called with a colon (`maze:width()`), functions of a class with a dot.\n\n";

    md << "## Functions in zari_cpp\n\n| Name | Arguments → results | States | Meaning |\n|---|---|---|---|\n";
    for (const Entry& entry : names) {
        // Only names of exactly two parts, such as "zari_cpp.f", go in this table; the table shows
        // the second part.
        if (entry.kind == "function" && split_name(entry.name).size() == 2) {
            const Description d = describe(entry.name);
            md << "| `" << split_name(entry.name)[1] << "` | " << cell(d.arguments) << " | " << states_text(entry.states)
               << " | " << cell(d.meaning) << " |\n";
        }
    }

    md << "\n## Classes in zari_cpp\n";
    for (const Entry& entry : names) {
        if (entry.kind != "class") {
            continue;
        }
        const std::string class_name = split_name(entry.name).back();
        Description d = describe(entry.name);
        // The meaning is a lower-case phrase in the table rows; here its first letter is raised
        // and a full stop added, so "a maze of cells" gives "A maze of cells.".
        if (!d.meaning.empty() && d.meaning[0] >= 'a' && d.meaning[0] <= 'z') {
            d.meaning[0] = static_cast<char>(d.meaning[0] - 'a' + 'A');  // the class's paragraph is a sentence
        }
        md << "\n### " << class_name << "\n\n" << d.meaning << ".";
        if (!d.arguments.empty()) {
            // The arguments follow the class name directly: "(width, height)" gives
            // `zari_cpp.Maze(width, height)`.
            md << " Made with `zari_cpp." << class_name << d.arguments << "`.";
        }
        md << " States: " << states_text(entry.states) << ".\n";
        bool header = false;
        // Only direct children of the class are listed; the header is written at the first one, so
        // a class without members gets no empty table.
        for (const Entry& member : names) {
            if (parent_of(member.name) != entry.name) {
                continue;
            }
            if (!header) {
                md << "\n| Member | Kind | Arguments → results | States | Meaning |\n|---|---|---|---|---|\n";
                header = true;
            }
            const Description m = describe(member.name);
            md << "| `" << split_name(member.name).back() << "` | " << member.kind << " | " << cell(m.arguments) << " | "
               << states_text(member.states) << " | " << cell(m.meaning) << " |\n";
        }
    }

    md << "\n## Values in zari\n\n| Name | States | Meaning |\n|---|---|---|\n";
    for (const Entry& entry : names) {
        // Table members get no row of their own; they appear as keys in their table's row, in list
        // order.
        if (entry.kind != "constant" || table_member(entry)) {
            continue;
        }
        std::string keys;
        for (const Entry& member : names) {
            if (parent_of(member.name) == entry.name && table_member(member)) {
                keys += (keys.empty() ? "" : ", ") + std::string("`") + split_name(member.name).back() + "`";
            }
        }
        md << "| `" << entry.name << "` | " << states_text(entry.states) << " | " << cell(describe(entry.name).meaning)
           << (keys.empty() ? "" : "; keys: " + keys) << " |\n";
    }
    reference.markdown = md.str();
    return reference;
}

}  // namespace script_api_doc
