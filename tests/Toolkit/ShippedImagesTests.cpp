// The framework's pictures: every name its screens look a picture up by is drawn into the shipped
// bundle (tools/imagegen), so a name without its drawing fails here instead of showing an empty image.
//
// The names come from the framework's sources, not from a list kept beside them: every string
// literal handed to a picture lookup (KRVUtilities::image, existingImage and tintedImage, or a
// function of the framework that returns a picture found through one of them). Names made while a
// checkout runs come from the tables they are made from: the card brands' and the titled option
// codes'. A name kept in a table of its own elsewhere must be covered from that table here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ReadFile.h"
#include "kit/Bundle.h"
#include "kit/Image.h"
#include "korvanta/Toolkit/CardRules.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/MainModel.h"

namespace korvanta {
namespace {

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Just past the literal whose opening quote is at `at`: a string (raw ones too) or a character.
size_t literalEnd(const std::string& code, size_t at) {
    const char quote = code[at];
    if (quote == '"' && at > 0 && code[at - 1] == 'R' && (at < 2 || !identifierChar(code[at - 2]))) {
        const size_t open = code.find('(', at);
        if (open == std::string::npos) return code.size();
        const std::string close = ")" + code.substr(at + 1, open - at - 1) + "\"";
        const size_t end = code.find(close, open);
        return end == std::string::npos ? code.size() : end + close.size();
    }
    size_t i = at + 1;
    while (i < code.size() && code[i] != quote) i += code[i] == '\\' ? 2 : 1;
    return std::min(i + 1, code.size());
}

// The text with its comments blanked: a name in a comment is looked up by nobody.
std::string withoutComments(std::string code) {
    for (size_t i = 0; i < code.size();) {
        if (code[i] == '"' || code[i] == '\'') {
            i = literalEnd(code, i);
        } else if (code.compare(i, 2, "//") == 0 || code.compare(i, 2, "/*") == 0) {
            const bool line = code[i + 1] == '/';
            size_t end = code.find(line ? "\n" : "*/", i + 2);
            end = end == std::string::npos ? code.size() : end + (line ? 0 : 2);
            std::fill(code.begin() + static_cast<std::ptrdiff_t>(i),
                      code.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            i = end;
        } else {
            ++i;
        }
    }
    return code;
}

// Just past the bracket that closes the one at `open`.
size_t closing(const std::string& code, size_t open) {
    const char opens = code[open], closes = opens == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < code.size();) {
        if (code[i] == '"' || code[i] == '\'') {
            i = literalEnd(code, i);
            continue;
        }
        if (code[i] == opens) ++depth;
        if (code[i] == closes && --depth == 0) return i + 1;
        ++i;
    }
    return code.size();
}

size_t skipSpaces(const std::string& code, size_t i) {
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
    return i;
}

// A name as written, qualifications included ("KRVUtilities::image"), from `at` on.
size_t nameEnd(const std::string& code, size_t at) {
    size_t i = at;
    for (;;) {
        while (i < code.size() && identifierChar(code[i])) ++i;
        if (code.compare(i, 2, "::") != 0 || i + 2 >= code.size() || !identifierChar(code[i + 2])) return i;
        i += 2;
    }
}

std::string lastPart(const std::string& name) {
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

struct Call {
    std::string callee;
    size_t open, end;  // the parenthesis that opens the arguments; just past the one that closes them
};

// Every name in [begin, end) that a parenthesis follows, with the span of its arguments.
std::vector<Call> callsIn(const std::string& code, size_t begin, size_t end) {
    std::vector<Call> calls;
    for (size_t i = begin; i < end;) {
        if (code[i] == '"' || code[i] == '\'') {
            i = literalEnd(code, i);
        } else if (identifierChar(code[i]) && !std::isdigit(static_cast<unsigned char>(code[i]))) {
            const size_t after = nameEnd(code, i), open = skipSpaces(code, after);
            if (open < end && code[open] == '(')
                calls.push_back({code.substr(i, after - i), open, closing(code, open)});
            i = after;
        } else {
            ++i;
        }
    }
    return calls;
}

// The string literals in [begin, end), raw ones too; empty ones are left out (a default, never a
// picture's name).
std::vector<std::string> literalsIn(const std::string& code, size_t begin, size_t end) {
    std::vector<std::string> found;
    for (size_t i = begin; i < end;) {
        if (code[i] == '\'') {
            i = literalEnd(code, i);
        } else if (code[i] == '"') {
            const size_t past = literalEnd(code, i);
            const bool raw = i > 0 && code[i - 1] == 'R';
            const size_t open = raw ? code.find('(', i) : i;
            const size_t close = raw ? code.rfind(')', past) : past - 1;
            if (close > open + 1) found.push_back(code.substr(open + 1, close - open - 1));
            i = past;
        } else {
            ++i;
        }
    }
    return found;
}

// The lookups of the framework's pictures by name.
bool isLookup(const std::string& callee, const std::set<std::string>& wrappers) {
    for (const char* lookup :
         {"KRVUtilities::image", "KRVUtilities::existingImage", "KRVUtilities::tintedImage"})
        if (callee == lookup || callee.ends_with(std::string("::") + lookup)) return true;
    return wrappers.contains(lastPart(callee));
}

// The functions defined in `code` that return a picture (kit::Image, or std::optional of one) and
// find it through a lookup.
void addWrappers(const std::string& code, std::set<std::string>& wrappers) {
    for (size_t at = code.find("kit::Image"); at != std::string::npos; at = code.find("kit::Image", at + 1)) {
        if (at > 0 && identifierChar(code[at - 1])) continue;
        size_t i = skipSpaces(code, at + 10);
        if (i < code.size() && code[i] == '>') i = skipSpaces(code, i + 1);
        if (i >= code.size() || !identifierChar(code[i])) continue;
        const size_t after = nameEnd(code, i), open = skipSpaces(code, after);
        if (open >= code.size() || code[open] != '(') continue;
        const std::string name = code.substr(i, after - i);
        size_t body = skipSpaces(code, closing(code, open));
        while (body < code.size() && identifierChar(code[body])) body = skipSpaces(code, nameEnd(code, body));
        // A declaration has no body; the lookups' own definitions wrap nothing.
        if (body >= code.size() || code[body] != '{' || isLookup(name, {})) continue;
        for (const auto& call : callsIn(code, body, closing(code, body)))
            if (isLookup(call.callee, wrappers)) wrappers.insert(lastPart(name));
    }
}

// The picture names handed to lookups in `sources` (texts without comments), each with the files
// that name it.
std::map<std::string, std::set<std::string>> lookedUpNames(
    const std::map<std::string, std::string>& sources) {
    // Again until no new one is found: a function may wrap another.
    std::set<std::string> wrappers;
    for (size_t before = std::string::npos; before != wrappers.size();) {
        before = wrappers.size();
        for (const auto& [file, code] : sources) addWrappers(code, wrappers);
    }
    std::map<std::string, std::set<std::string>> names;
    for (const auto& [file, code] : sources)
        for (const auto& call : callsIn(code, 0, code.size()))
            if (isLookup(call.callee, wrappers))
                for (auto& name : literalsIn(code, call.open, call.end)) names[std::move(name)].insert(file);
    return names;
}

TEST(ShippedImagesTest, TheNamesLookedUpAreReadFromTheSources) {
    const struct {
        const char* name;
        const char* code;
        std::set<std::string> names;
    } cases[] = {
        {"a literal, and one in a comment",
         R"(v->setImage(KRVUtilities::image("plain", std::nullopt)); // KRVUtilities::image("commented"))",
         {"plain"}},
        {"every literal of the arguments",
         R"(KRVUtilities::image(ok ? "a" : "b", std::string("fallback"), mode);)",
         {"a", "b", "fallback"}},
        {"through a function that looks up",
         "namespace {\nkit::Image logo(const char* n) { return KRVUtilities::image(std::string(n), "
         "std::nullopt); }\n}\nstd::optional<kit::Image> Screen::tick() const { return logo(\"ticked\"); }\n"
         "void f() { v.setImage(logo(\"wrapped\")); w.setImage(tick()); }",
         {"ticked", "wrapped"}},
        {"raw strings, a bracket in a literal, an empty default",
         "/* KRVUtilities::tintedImage(\"blocked\") */ KRVUtilities::tintedImage(R\"(raw)\", c); f(\")\");\n"
         "korvanta::KRVUtilities::existingImage(name.value_or(\"\"), ')');",
         {"raw"}},
        {"texts that are no lookup's",
         R"(label->setText("text"); image("x"); kit::Image::systemNamed("xmark");)",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> names;
        for (const auto& entry : lookedUpNames({{"file.cpp", withoutComments(c.code)}}))
            names.insert(entry.first);
        EXPECT_EQ(names, c.names);
    }
}

// The picture of `name` as the screens find it, from the bundle's own image folder.
bool inBundle(const std::string& name) {
    const auto folder = kit::Bundle::main()->pathForResource("Images", "");
    const auto path = KRVUtilities::imagePath(name, "jpg");
    if (!folder || !path || std::filesystem::path(*path).parent_path() != *folder) return false;
    const auto image = kit::Image::fromFile(*path);
    return image.ok() && image->hasPixels();
}

TEST(ShippedImagesTest, EveryPictureTheFrameworkLooksUpIsInTheBundle) {
    std::map<std::string, std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KORVANTA_FRAMEWORK_SOURCES)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            sources[entry.path().lexically_relative(KORVANTA_FRAMEWORK_SOURCES).string()] =
                withoutComments(testing::readFile(entry.path()));
    }
    auto names = lookedUpNames(sources);
    // The reading sees the lookups in their forms: direct, through a function of a screen, either
    // side of a choice.
    for (const char* name : {"scan_card", "kr_logo", "checkbox-check", "check-box"})
        EXPECT_TRUE(names.contains(name)) << name;

    for (const CardType type : cardTypeCheckOrder)
        names[display(CardState::identified(type)).iconName].insert("CardRules");
    names[display(CardState::invalid()).iconName].insert("CardRules");
    for (const auto code : MainModel::titledOptionCodes()) names[std::string(code)].insert("MainModel");

    for (const auto& [name, files] : names) {
        std::string where;
        for (const auto& file : files) where += " " + file;
        EXPECT_TRUE(inBundle(name)) << "\"" << name << "\" is looked up by" << where
                                    << " but is not a picture of the bundle (tools/imagegen draws them)";
    }
}

}  // namespace
}  // namespace korvanta
