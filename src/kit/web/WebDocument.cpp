// WebDocument: gumbo's tree copied into nodes of our own, and the DOM operations pages use.
#include "kit/web/WebDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "kit/NoDestructor.h"

namespace korvanta::kit::web {

namespace {

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Runs of whitespace become one space, and none is left at either end: "  a \n b " gives "a b". A
// space is written only once a further character follows, which is what drops the trailing run.
// No-break spaces are not in isSpace and survive.
std::string collapseWhitespace(std::string_view text) {
    std::string out;
    bool pendingSpace = false;
    for (char c : text) {
        if (isSpace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

// Leading, trailing and repeated whitespace yields no empty words, so an all-blank class attribute
// gives an empty list.
std::vector<std::string> splitWhitespace(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        if (end > i) words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// Gumbo's blocks, kept in a set so that everything left at the end is freed at once: gumbo's own
// clean-up recurses once per level of nesting, which a hostile page could make arbitrarily deep.
// The arena also holds the parse to its limits: gumbo cannot fail an allocation, so one over the
// memory limit, or one after the deadline, leaves the parse by a jump and the arena frees its blocks.
struct GumboArena {
    // The size is kept per block because gumbo's deallocator is handed the pointer alone, and the
    // byte count must fall by what was added.
    std::unordered_map<void*, size_t> blocks;
    size_t bytes = 0;
    size_t limit = 0;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Borrowed from the caller, and must stay alive for the whole parse. It is read only when a
    // deadline is set.
    const std::function<std::chrono::steady_clock::time_point()>* now = nullptr;
    unsigned unchecked = 0;
    std::jmp_buf jump;
    // Set before the jump. It is what tells an abandoned parse from one that gave no output.
    std::optional<ParseFailure> failure;

    ~GumboArena() {
        for (auto& [block, size] : blocks) std::free(block);
    }
    // What a block costs: its bytes and its entry in the map.
    static constexpr size_t overhead = 64;

    // The limits are checked before malloc, so a jump from here leaves no block missing from the
    // map. A request for 100 bytes counts as 164. The clock is read on every 256th allocation,
    // since reading it each time would cost more than the allocation often does.
    static void* allocate(void* self, size_t size) {
        auto& arena = *static_cast<GumboArena*>(self);
        if (arena.bytes + size + overhead > arena.limit) arena.leave(ParseFailure::tooLarge);
        if (arena.deadline && ++arena.unchecked >= 256) {
            arena.unchecked = 0;
            if ((*arena.now)() >= *arena.deadline) arena.leave(ParseFailure::tooSlow);
        }
        void* block = std::malloc(size ? size : 1);
        if (!block) std::abort();  // gumbo cannot handle a failed allocation
        arena.blocks.emplace(block, size);
        arena.bytes += size + overhead;
        return block;
    }
    // Takes off the same size and overhead that allocate added, so memory gumbo has released
    // counts no longer towards the limit.
    static void deallocate(void* self, void* block) {
        if (!block) return;
        auto& arena = *static_cast<GumboArena*>(self);
        if (auto it = arena.blocks.find(block); it != arena.blocks.end()) {
            arena.bytes -= it->second + overhead;
            arena.blocks.erase(it);
        }
        std::free(block);
    }
    // May run only while guardedParse is still on the call stack, because longjmp needs the frame
    // that called setjmp. The frames in between belong to gumbo, which is C and has no destructors
    // to run.
    [[noreturn]] void leave(ParseFailure why) {
        failure = why;
        std::longjmp(jump, 1);
    }
};

// Copies an element's attributes from gumbo's; false when `pastDeadline` says to stop. Gumbo keeps
// only the first of a repeated name, so names are checked only on an element holding a foreign
// attribute: gumbo gives xlink:href the name href in the xlink namespace, beside a plain href.
template <typename PastDeadline>
bool copyAttributes(const GumboElement& element, std::vector<std::pair<std::string, std::string>>& into,
                    PastDeadline& pastDeadline) {
    const GumboVector& attributes = element.attributes;
    bool foreign = false;
    // One foreign attribute is enough to turn the name check on, so the loop ends at the first.
    // Ordinary elements then pay for no set.
    for (unsigned i = 0; i < attributes.length && !foreign; ++i)
        foreign = static_cast<const GumboAttribute*>(attributes.data[i])->attr_namespace !=
                  GUMBO_ATTR_NAMESPACE_NONE;
    std::unordered_set<std::string> names;
    into.reserve(attributes.length);
    for (unsigned i = 0; i < attributes.length; ++i) {
        if (pastDeadline()) return false;
        const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
        std::string name = lowerASCII(a->name);
        // The first of two equal names wins, which keeps names unique within a node.
        // Node::attribute would find only the first anyway, but serialization would write both.
        if (foreign && !names.insert(name).second) continue;
        into.emplace_back(std::move(name), a->value);
    }
    return true;
}

// Runs gumbo where a jump out of its allocator lands; nothing here has a destructor to skip.
GumboOutput* guardedParse(GumboArena& arena, const GumboOptions& options, std::string_view html) {
    // setjmp returns 0 on the direct call and the parse goes ahead. GumboArena::leave makes it
    // return a second time, with 1, and the caller then finds the reason in the arena.
    if (setjmp(arena.jump) != 0) return nullptr;
    return gumbo_parse_with_options(&options, html.data(), html.size());
}

// What a node copied from gumbo's tree holds: itself, its place in the document and its parent,
// and the text it keeps out of line.
size_t approximateBytes(const Node& node) {
    // An empty string's capacity is that of the buffer inside the string object, which sizeof
    // already covers. Where that is 15, a text of capacity 40 adds 41 bytes, terminator included,
    // and a short one adds nothing.
    auto outOfLine = [](const std::string& text) {
        return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
    };
    size_t bytes =
        sizeof(Node) + sizeof(std::unique_ptr<Node>) +
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the parent link is a pointer; its size is meant.
        sizeof(Node*) + outOfLine(node.name()) + outOfLine(node.data());
    for (const auto& [name, value] : node.attributes())
        bytes += sizeof(std::pair<std::string, std::string>) + outOfLine(name) + outOfLine(value);
    return bytes;
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the markup would nest elements deeper than `maximum`, by a linear pass that opens and
// closes elements as the tree builder would in the usual cases: void elements, end tags, raw text,
// and the elements whose start closes an open one (p, li, dd, dt, option, table parts, headings).
// It errs towards closing, so ordinary markup is never refused; what it misses, the parse's own
// depth check and deadline still catch.
bool nestsDeeperThan(std::string_view html, size_t maximum) {
    std::vector<std::string> open;
    // Pops through the nearest open element named in `names`, unless one of `stops` comes first.
    auto closeNearest = [&](std::initializer_list<std::string_view> names,
                            std::initializer_list<std::string_view> stops) {
        // Searches from the innermost element outwards. Cutting the list at the match also closes
        // all that was opened inside it, as an end tag does for unclosed children. With no match
        // nothing changes, so a stray end tag is harmless.
        for (size_t k = open.size(); k-- > 0;) {
            if (isOneOf(open[k], names)) {
                open.resize(k);
                return;
            }
            if (isOneOf(open[k], stops)) return;
        }
    };
    const size_t n = html.size();
    size_t i = 0;
    while (i < n) {
        const size_t lt = html.find('<', i);
        if (lt == std::string_view::npos || lt + 1 >= n) break;
        i = lt + 1;
        if (html.compare(lt, 4, "<!--") == 0) {
            const size_t end = html.find("-->", lt + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        if (html[i] == '!' || html[i] == '?') {
            const size_t end = html.find('>', i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        const bool isEnd = html[i] == '/';
        size_t at = isEnd ? i + 1 : i;
        // A '<' not followed by a letter is text, as in "a < b". The scan goes on from the
        // character after it.
        if (at >= n || !((html[at] >= 'a' && html[at] <= 'z') || (html[at] >= 'A' && html[at] <= 'Z')))
            continue;
        size_t nameEnd = at;
        while (nameEnd < n && !isSpace(html[nameEnd]) && html[nameEnd] != '/' && html[nameEnd] != '>')
            ++nameEnd;
        const std::string name = lowerASCII(html.substr(at, nameEnd - at));
        // The tag's end; quotes count only around an attribute's value.
        size_t j = nameEnd;
        bool afterEquals = false;
        while (j < n && html[j] != '>') {
            const char c = html[j];
            // In <a title="x>y"> the '>' inside the quotes must not end the tag. A quote that does
            // not follow an equals sign is an ordinary character, and an unclosed one swallows the
            // rest of the input.
            if (afterEquals && (c == '"' || c == '\'')) {
                const size_t close = html.find(c, j + 1);
                j = close == std::string_view::npos ? n : close + 1;
                afterEquals = false;
                continue;
            }
            if (c == '=')
                afterEquals = true;
            else if (!isSpace(c))
                afterEquals = false;
            ++j;
        }
        // When the tag never closes, j is n, and this moves past the end and stops the loop.
        i = j + 1;
        if (isEnd) {
            closeNearest({name}, {});
            continue;
        }
        // After this tag all that follows is text, so nothing more can open.
        if (name == "plaintext") break;
        // Tags inside these elements are text and must not be counted, such as a "<div>" in a
        // script's string. The element itself is never pushed, so its end tag, read on the next
        // round, finds nothing to close.
        if (isOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})) {
            // Raw text up to the matching end tag.
            size_t k = i;
            for (;;) {
                k = html.find("</", k);
                // Without an end tag the rest of the input is raw text, and the depth reached so
                // far was within the limit.
                if (k == std::string_view::npos) return false;
                if (lowerASCII(html.substr(k + 2, name.size())) == name) break;
                k += 2;
            }
            i = k;
            continue;
        }
        // Void elements hold nothing and so add no level. html, head and body are left out here
        // because the check at the end of the loop adds two levels for the outer ones.
        if (isVoidElement(name) || isOneOf(name, {"html", "head", "body", "frame", "image"})) continue;
        // A block's start tag closes an open paragraph: in <p>a<div> the p is gone before the div
        // is pushed. The stops keep a paragraph outside a table cell or button open when a block
        // starts inside it.
        if (isOneOf(name, {"address", "article", "aside", "blockquote", "center",     "details", "dialog",
                           "dir",     "div",     "dl",    "fieldset",   "figcaption", "figure",  "footer",
                           "header",  "hgroup",  "main",  "menu",       "nav",        "ol",      "p",
                           "section", "summary", "ul",    "h1",         "h2",         "h3",      "h4",
                           "h5",      "h6",      "pre",   "listing",    "form",       "table",   "li",
                           "dd",      "dt"}))
            closeNearest(
                {"p"}, {"table", "td", "th", "caption", "button", "applet", "marquee", "object", "template"});
        // The stops protect outer structures. In <ul><li>a<li>b the second li replaces the first,
        // so the depth stays 2; in <ul><li><ul><li> the inner ul stops the search and the outer
        // item stays open.
        if (name == "li") closeNearest({"li"}, {"ul", "ol", "menu", "table"});
        if (name == "dd" || name == "dt") closeNearest({"dd", "dt"}, {"dl", "table"});
        if (name == "option" || name == "optgroup") closeNearest({"option"}, {"select", "optgroup"});
        if (name == "optgroup") closeNearest({"optgroup"}, {"select"});
        if (name == "select") closeNearest({"select"}, {});
        // A table inside a cell is shielded the same way: the search stops at the inner table, so
        // a new row there does not close the outer row.
        if (name == "tr") closeNearest({"tr"}, {"table"});
        if (name == "td" || name == "th") closeNearest({"td", "th"}, {"tr", "table"});
        if (isOneOf(name, {"tbody", "thead", "tfoot", "caption", "colgroup"}))
            closeNearest({"tbody", "thead", "tfoot", "caption", "colgroup"}, {"table"});
        if (isOneOf(name, {"rb", "rp", "rt", "rtc"})) closeNearest({"rb", "rp", "rt", "rtc"}, {"ruby"});
        if (isOneOf(name, {"a", "nobr", "button", "form"})) closeNearest({name}, {});
        // Only a heading that is the innermost open element is closed by another heading. One with
        // something else open inside it stays.
        if (isOneOf(name, {"h1", "h2", "h3", "h4", "h5", "h6"}) && !open.empty() &&
            isOneOf(open.back(), {"h1", "h2", "h3", "h4", "h5", "h6"}))
            open.pop_back();
        open.push_back(name);
        // html and body hold everything.
        if (open.size() + 2 > maximum) return true;
    }
    return false;
}

// Gumbo has names for the tags it knows. For the others the name is cut out of the source text, so
// <My-Tag a="1"> gives my-tag. The cutting changes its argument, hence the copy of the piece. An
// element without source text gets an empty name.
std::string tagName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return lowerASCII(
        std::string_view(original.data ? original.data : "", original.data ? original.length : 0));
}

// The parser takes the text of these elements literally, so it has to be written back literally:
// escaping a script's a<b to a&lt;b would change the script. title and textarea are not listed,
// since character references are decoded in them.
bool isRawTextParent(const Node* node) {
    if (!node || !node->isElement()) return false;
    const auto& n = node->name();
    return n == "script" || n == "style" || n == "xmp" || n == "iframe" || n == "noembed" ||
           n == "noframes" || n == "plaintext";
}

// The ampersand and the no-break space are escaped in both places, quotes only in attribute
// values, and angle brackets only in text. The no-break space is the two UTF-8 bytes C2 A0, so the
// second is skipped once the pair has been written as an entity.
void escapeInto(std::string& out, std::string_view text, bool attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else if (attribute && c == '"') {
            out += "&quot;";
        } else if (!attribute && c == '<') {
            out += "&lt;";
        } else if (!attribute && c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
}

// Works with a stack of its own, so the depth of the tree does not use up the call stack. Children
// are pushed last to first, so that the first is popped first and the output keeps document order.
void serializeInto(std::string& out, const Node* top, bool includeTop) {
    // (node, closing) pairs: a node is opened, its children pushed, then it is closed.
    std::vector<std::pair<const Node*, bool>> stack;
    if (includeTop) {
        stack.emplace_back(top, false);
    } else {
        for (auto it = top->children().rbegin(); it != top->children().rend(); ++it)
            stack.emplace_back(*it, false);
    }
    while (!stack.empty()) {
        auto [node, closing] = stack.back();
        stack.pop_back();
        if (closing) {
            out += "</" + node->name() + ">";
            continue;
        }
        switch (node->type()) {
            case Node::Type::text:
                if (isRawTextParent(node->parent()))
                    out += node->data();
                else
                    escapeInto(out, node->data(), false);
                break;
            case Node::Type::comment:
                out += "<!--" + node->data() + "-->";
                break;
            case Node::Type::document:
            case Node::Type::element:
                // A document node has no tag of its own; only its children are written.
                if (node->type() == Node::Type::element) {
                    out += "<" + node->name();
                    for (const auto& [name, value] : node->attributes()) {
                        out += " " + name + "=\"";
                        escapeInto(out, value, true);
                        out += "\"";
                    }
                    out += ">";
                    // Leaves the switch before the closing entry is pushed, so <br> gets no end
                    // tag.
                    if (isVoidElement(node->name())) break;
                    // Pushed beneath the children, so it is popped after them. For
                    // <p>a<b>c</b></p> the order is: open p, a, open b, c, close b, close p.
                    stack.emplace_back(node, true);
                }
                for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
                    stack.emplace_back(*it, false);
                break;
        }
    }
}

// ---- Selectors ----

struct AttributeTest {
    std::string name;
    // None asks only that the attribute be present; an empty string asks for an empty value. So
    // [disabled] and [disabled=""] are different tests.
    std::optional<std::string> value;
};

// One run of simple selectors without a combinator, such as li#x.a[href]. A node must pass all of
// them.
struct Compound {
    std::string tag;  // empty or "*": any
    std::vector<std::string> ids, classes;
    std::vector<AttributeTest> attributes;
};

struct Complex {
    // Right-most last; the combinator before each compound (' ' or '>'), unused for the first.
    std::vector<std::pair<char, Compound>> parts;
};

// Bytes from 0x80 up are part of UTF-8 sequences, so names outside ASCII are taken whole. The cast
// is needed because char may be signed.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Supports tags, *, ids, classes, [name], [name=value], descendant and child combinators, and
// comma lists. Anything else makes the whole list invalid: a:hover, a + b and [a^=b] all give
// none, as do an empty text and a trailing comma. "ul > li.a, p" gives two entries, the first with
// the parts ul and li.a, the second joined by '>'.
std::optional<std::vector<Complex>> parseSelectors(std::string_view text) {
    std::vector<Complex> list;
    size_t i = 0;
    auto skipSpace = [&] {
        bool any = false;
        while (i < text.size() && isSpace(text[i])) ++i, any = true;
        return any;
    };
    auto name = [&]() -> std::optional<std::string> {
        const size_t start = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        if (i == start) return std::nullopt;
        return std::string(text.substr(start, i - start));
    };
    Complex current;
    char combinator = ' ';
    skipSpace();
    while (true) {
        Compound compound;
        bool any = false;
        if (i < text.size() && text[i] == '*') {
            ++i;
            compound.tag = "*";
            any = true;
        } else if (i < text.size() && isNameChar(text[i])) {
            compound.tag = lowerASCII(*name());
            any = true;
        }
        while (i < text.size()) {
            const char c = text[i];
            if (c == '#' || c == '.') {
                ++i;
                auto n = name();
                if (!n) return std::nullopt;
                (c == '#' ? compound.ids : compound.classes).push_back(*n);
            } else if (c == '[') {
                ++i;
                skipSpace();
                auto n = name();
                if (!n) return std::nullopt;
                // Names are lowered to agree with those stored in nodes; values keep their case.
                AttributeTest test{lowerASCII(*n), std::nullopt};
                skipSpace();
                if (i < text.size() && text[i] == '=') {
                    ++i;
                    skipSpace();
                    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                        const char quote = text[i++];
                        // The value runs to the next quote of the same kind. Backslash escapes are
                        // not interpreted.
                        const size_t end = text.find(quote, i);
                        if (end == std::string_view::npos) return std::nullopt;
                        test.value = std::string(text.substr(i, end - i));
                        i = end + 1;
                    } else {
                        auto v = name();
                        if (!v) return std::nullopt;
                        test.value = *v;
                    }
                    skipSpace();
                }
                if (i >= text.size() || text[i] != ']') return std::nullopt;
                ++i;
                compound.attributes.push_back(std::move(test));
            } else {
                break;
            }
            any = true;
        }
        // Reached with nothing read after a comma, after a combinator or at a character no
        // selector starts with.
        if (!any) return std::nullopt;
        current.parts.emplace_back(combinator, std::move(compound));
        // Whether there was whitespace must be known before looking at the next character: it is
        // the descendant combinator, unless a comma, a '>' or the end of the text follows.
        const bool spaced = skipSpace();
        if (i >= text.size()) break;
        if (text[i] == ',') {
            ++i;
            skipSpace();
            list.push_back(std::move(current));
            current = Complex();
            combinator = ' ';
            continue;
        }
        if (text[i] == '>') {
            ++i;
            skipSpace();
            combinator = '>';
            continue;
        }
        // Two compounds with nothing between them, as in [x]b, are not a valid selector.
        if (!spaced) return std::nullopt;
        combinator = ' ';
    }
    list.push_back(std::move(current));
    return list;
}

bool matchesCompound(const Node* node, const Compound& compound) {
    if (!node->isElement()) return false;
    if (!compound.tag.empty() && compound.tag != "*" && node->name() != compound.tag) return false;
    // The id is compared with its case, and a node without one never equals it.
    for (const auto& id : compound.ids)
        if (node->attribute("id") != id) return false;
    if (!compound.classes.empty()) {
        // Classes are compared as whole words in any order, so .a does not match class="ab".
        const auto classes = splitWhitespace(node->attribute("class").value_or(""));
        for (const auto& c : compound.classes)
            if (std::find(classes.begin(), classes.end(), c) == classes.end()) return false;
    }
    for (const auto& test : compound.attributes) {
        auto value = node->attribute(test.name);
        if (!value || (test.value && *value != *test.value)) return false;
    }
    return true;
}

// The scope, when given, ends the climb and cannot match itself. Null lets the climb go up to the
// top of the tree.
bool matchesComplex(const Node* node, const Complex& complex, const Node* scope) {
    // Right to left; a descendant combinator tries every ancestor (greedy is enough here, since
    // each compound is tested independently of the next).
    size_t index = complex.parts.size();
    const Node* current = node;
    if (!matchesCompound(current, complex.parts[--index].second)) return false;
    while (index > 0) {
        // Here index names the part matched last, and its combinator ties it to the part before.
        // For "ul > li" index is 1: the node has matched li, the combinator is '>', and the parent
        // must match ul.
        const char combinator = complex.parts[index].first;
        const Compound& wanted = complex.parts[index - 1].second;
        const Node* ancestor = current->parent();
        if (combinator == '>') {
            if (!ancestor || ancestor == scope || !matchesCompound(ancestor, wanted)) return false;
            current = ancestor;
        } else {
            while (ancestor && ancestor != scope && !matchesCompound(ancestor, wanted))
                ancestor = ancestor->parent();
            if (!ancestor || ancestor == scope) return false;
            current = ancestor;
        }
        --index;
    }
    return true;
}

// The elements around which visibleTextLines starts a new line. br and hr are among them although
// they hold no text, so a<br>b comes out as two lines. Cells are too, which puts each on its own
// line.
const std::unordered_set<std::string_view>& blockElements() {
    static const NoDestructor<std::unordered_set<std::string_view>> tags(
        std::initializer_list<std::string_view>{
            "address", "article",  "aside",  "blockquote", "br",   "center", "dd",    "div", "dl",
            "dt",      "fieldset", "figure", "footer",     "form", "h1",     "h2",    "h3",  "h4",
            "h5",      "h6",       "header", "hr",         "li",   "main",   "nav",   "ol",  "p",
            "pre",     "section",  "table",  "tbody",      "td",   "th",     "thead", "tr",  "ul"});
    return *tags;
}

// Judges the element by itself: its name, its hidden attribute, its control type and its own style
// attribute. Style sheets are not consulted, and hidden ancestors are the caller's concern.
bool isHiddenElement(const Node* node) {
    if (!node->isElement()) return false;
    const auto& n = node->name();
    if (n == "script" || n == "style" || n == "head" || n == "template" || n == "noscript" || n == "title")
        return true;
    if (node->hasAttribute("hidden")) return true;
    if (n == "input" && node->controlType() == "hidden") return true;
    std::string style = lowerASCII(node->attribute("style").value_or(""));
    // With whitespace removed, "display : none" and "display:none" are found by the same search.
    std::erase_if(style, [](char c) { return isSpace(c); });
    return style.find("display:none") != std::string::npos ||
           style.find("visibility:hidden") != std::string::npos;
}

}  // namespace

// The tag must already be lower case, as node names and the names in nestsDeeperThan are.
bool isVoidElement(std::string_view tag) {
    static const NoDestructor<std::unordered_set<std::string_view>> tags(
        std::initializer_list<std::string_view>{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                                "link", "meta", "param", "source", "track", "wbr"});
    return tags->count(tag) > 0;
}

// ---- Node ----

bool Node::contains(const Node* other) const {
    for (const Node* n = other; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

// Moves the child here, taking it from its old parent if it has one. Refused are a child that
// contains this node, which would make a cycle, and one from another document, since each document
// owns its own nodes.
bool Node::insertBefore(Node* child, Node* before) {
    if (!child || child == this || child->type_ == Type::document || &child->document() != document_ ||
        child->contains(this))
        return false;
    if (before && before->parent_ != this) return false;
    // The child is already where it is wanted. Going on would remove it first and then look for a
    // position that is no longer there.
    if (before == child) return true;
    // Must come before the position is looked up: when the old parent is this node, the removal
    // shifts the list and would invalidate the iterator.
    if (child->parent_) child->parent_->removeChild(child);
    auto at = before ? std::find(children_.begin(), children_.end(), before) : children_.end();
    children_.insert(at, child);
    child->parent_ = this;
    return true;
}

// Only the links are cut. The node stays in the document's nodes_, so pointers to it remain valid
// and it can be inserted again.
bool Node::removeChild(Node* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    children_.erase(it);
    child->parent_ = nullptr;
    return true;
}

// Searches the parent's list on each call, so stepping through many siblings this way takes
// quadratic time. Loop over children() where possible.
Node* Node::nextSibling() const {
    if (!parent_) return nullptr;
    const auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
}

Node* Node::previousSibling() const {
    if (!parent_) return nullptr;
    const auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return (it == siblings.end() || it == siblings.begin()) ? nullptr : *(it - 1);
}

// None means that the attribute is absent, which differs from an empty value: <input disabled> has
// disabled with an empty string.
std::optional<std::string> Node::attribute(std::string_view name) const {
    const std::string key = lowerASCII(name);
    for (const auto& [n, v] : attributes_)
        if (n == key) return v;
    return std::nullopt;
}

// An existing attribute keeps its place in the order and a new one goes last, which shows in
// innerHTML.
void Node::setAttribute(std::string_view name, std::string value) {
    const std::string key = lowerASCII(name);
    for (auto& [n, v] : attributes_)
        if (n == key) {
            v = std::move(value);
            return;
        }
    attributes_.emplace_back(key, std::move(value));
}

void Node::removeAttribute(std::string_view name) {
    const std::string key = lowerASCII(name);
    std::erase_if(attributes_, [&](const auto& a) { return a.first == key; });
}

// Joins the text nodes below in document order, without separators. Comments inside are left out,
// although a comment asked directly gives its own text.
std::string Node::textContent() const {
    if (type_ == Type::text || type_ == Type::comment) return data_;
    std::string out;
    for (const Node* n : document_->descendants(this))
        if (n->type_ == Type::text) out += n->data_;
    return out;
}

void Node::setTextContent(std::string_view text) {
    if (type_ == Type::text || type_ == Type::comment) {
        data_ = std::string(text);
        return;
    }
    // The children live on in the document, so their parent links must be cleared. Otherwise
    // contains and insertBefore would follow a link to a parent that no longer lists them.
    for (Node* child : children_) child->parent_ = nullptr;
    children_.clear();
    // An empty text leaves no child at all, not an empty text node.
    if (!text.empty()) appendChild(document_->createText(std::string(text)));
}

std::string Node::innerHTML() const {
    std::string out;
    serializeInto(out, this, false);
    return out;
}

std::string Node::outerHTML() const {
    std::string out;
    serializeInto(out, this, true);
    return out;
}

// A button without a known type submits, and an input with an unknown one is a text field:
// type="TEL" gives tel, type="foo" gives text. Other elements fall through to text as well, so
// callers must check the tag where that matters.
std::string Node::controlType() const {
    if (is("textarea")) return "textarea";
    if (is("select")) return hasAttribute("multiple") ? "select-multiple" : "select-one";
    const std::string type = lowerASCII(attribute("type").value_or(""));
    if (is("button")) return (type == "reset" || type == "button") ? type : "submit";
    static const NoDestructor<std::unordered_set<std::string_view>> known(
        std::initializer_list<std::string_view>{
            "hidden", "text",  "search",         "tel",    "url",   "email", "password", "date",  "month",
            "week",   "time",  "datetime-local", "number", "range", "color", "checkbox", "radio", "file",
            "submit", "image", "reset",          "button"});
    return known->count(type) ? type : "text";
}

// A value set by setValue takes precedence over what the markup says. A select has none of its own
// and answers with its first selected option, or an empty string. An option without a value
// attribute uses its text, and an unset checkbox or radio button gives "on".
std::string Node::value() const {
    if (is("textarea")) return dirtyValue_ ? *dirtyValue_ : textContent();
    if (is("select")) {
        for (const Node* option : options())
            if (option->selected()) return option->value();
        return {};
    }
    if (is("option")) return attribute("value") ? *attribute("value") : collapseWhitespace(textContent());
    if (is("input")) {
        const auto type = controlType();
        if (dirtyValue_) return *dirtyValue_;
        if (type == "checkbox" || type == "radio") return attribute("value").value_or("on");
    }
    if (dirtyValue_) return *dirtyValue_;
    return attribute("value").value_or("");
}

void Node::setValue(std::string value) {
    if (is("select")) {
        bool found = false;
        // Each option gets an explicit state, so the markup's selected attributes no longer count.
        // Only the first of several equal values is chosen. If none is equal, nothing is selected
        // and value() is empty.
        for (Node* option : options()) {
            const bool match = !found && option->value() == value;
            option->dirtySelected_ = match;
            found = found || match;
        }
        return;
    }
    if (is("option")) {
        setAttribute("value", std::move(value));
        return;
    }
    // A text control keeps no line breaks (except a textarea).
    if (is("input") && controlType() != "checkbox" && controlType() != "radio")
        std::erase_if(value, [](char c) { return c == '\n' || c == '\r'; });
    dirtyValue_ = std::move(value);
}

bool Node::checked() const { return dirtyChecked_ ? *dirtyChecked_ : hasAttribute("checked"); }

// Unchecking touches this node alone. Checking a radio button clears the others with the same name
// and form owner; buttons outside any form share a null owner and so form a group too.
void Node::setChecked(bool checked) {
    dirtyChecked_ = checked;
    if (!checked || controlType() != "radio") return;
    // One radio button of a group is checked.
    const auto name = attribute("name");
    // A radio button without a name belongs to no group, so there is nothing to clear.
    if (!name) return;
    const Node* form = formOwner();
    for (Node* other : document_->elementsByName(*name))
        if (other != this && other->is("input") && other->controlType() == "radio" &&
            other->formOwner() == form)
            other->dirtyChecked_ = false;
}

bool Node::isSubmitButton() const {
    if (is("button")) return controlType() == "submit";
    if (is("input")) {
        const auto type = controlType();
        return type == "submit" || type == "image";
    }
    return false;
}

// A form attribute decides alone: if its id names no form, the control has no owner, even inside
// another form. Without the attribute the nearest form ancestor is the owner.
Node* Node::formOwner() const {
    if (!isElement()) return nullptr;
    if (auto id = attribute("form")) {
        Node* owner = document_->elementById(*id);
        return (owner && owner->is("form")) ? owner : nullptr;
    }
    for (Node* n = parent_; n; n = n->parent_)
        if (n->is("form")) return n;
    return nullptr;
}

std::vector<Node*> Node::formControls() const {
    std::vector<Node*> controls;
    if (!is("form")) return controls;
    // Starts from the top of the tree this form is in, because a control placed elsewhere can name
    // the form by id. A form not attached to the document still finds the controls inside it.
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    for (Node* n : document_->descendants(root)) {
        if (!n->isElement()) continue;
        const auto& tag = n->name();
        const bool listed = tag == "input" || tag == "select" || tag == "textarea" || tag == "button" ||
                            tag == "fieldset" || tag == "output" || tag == "object";
        if (listed && n->formOwner() == this) controls.push_back(n);
    }
    return controls;
}

// Builds the name and value pairs to submit, in document order. Buttons are left out except for
// the submitter, which may be null.
std::vector<std::pair<std::string, std::string>> Node::formEntries(const Node* submitter) const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Node* control : formControls()) {
        if (control->disabled()) continue;
        bool insideDisabledFieldset = false;
        // A disabled fieldset anywhere between the control and the form disables the control as
        // well.
        for (const Node* n = control->parent_; n && n != this; n = n->parent_)
            if (n->is("fieldset") && n->disabled()) insideDisabledFieldset = true;
        if (insideDisabledFieldset) continue;
        const auto type = control->controlType();
        if (control->is("button") || type == "submit" || type == "reset" || type == "button" ||
            type == "image") {
            if (control != submitter) continue;
        }
        // These are listed as controls but send nothing. They need a test by tag, since
        // controlType calls them text.
        if (control->is("fieldset") || control->is("output") || control->is("object")) continue;
        if (type == "checkbox" || type == "radio") {
            if (!control->checked()) continue;
        }
        const auto name = control->attribute("name");
        // Handled before the check for a name, because an image button sends its coordinates even
        // without one: named go it gives go.x and go.y, unnamed x and y. Both are sent as 0.
        if (type == "image") {
            const std::string prefix = name && !name->empty() ? *name + "." : "";
            entries.emplace_back(prefix + "x", "0");
            entries.emplace_back(prefix + "y", "0");
            continue;
        }
        if (!name || name->empty()) continue;
        if (type == "file") {
            entries.emplace_back(*name, "");
            continue;
        }
        // A multiple select adds one entry for each chosen option, and none at all when nothing is
        // chosen.
        if (control->is("select")) {
            for (const Node* option : control->options())
                if (option->selected() && !option->disabled()) entries.emplace_back(*name, option->value());
            continue;
        }
        std::string value = control->value();
        if (control->is("textarea")) {
            // Line breaks go as CR LF.
            std::string normalized;
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\r') {
                    normalized += "\r\n";
                    // The line feed of a CR LF pair is skipped, or the pair would become two line
                    // breaks. "a\nb\r\nc" comes out with one CR LF at each break.
                    if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
                } else if (value[i] == '\n') {
                    normalized += "\r\n";
                } else {
                    normalized += value[i];
                }
            }
            value = std::move(normalized);
        }
        entries.emplace_back(*name, std::move(value));
    }
    return entries;
}

std::vector<Node*> Node::options() const {
    std::vector<Node*> result;
    if (!is("select")) return result;
    // Goes through all descendants, not just children, so options inside an optgroup are included.
    for (Node* n : document_->descendants(this))
        if (n->is("option")) result.push_back(n);
    return result;
}

bool Node::selected() const {
    if (!is("option")) return false;
    // A state set by script or user settles the question before the markup is looked at.
    if (dirtySelected_) return *dirtySelected_;
    // A select shows its first option when none is marked (a single-choice list).
    Node* select = nullptr;
    for (Node* n = parent_; n; n = n->parent_)
        if (n->is("select")) {
            select = n;
            break;
        }
    if (!select) return hasAttribute("selected");
    bool anyChosen = false;
    const Node* lastMarked = nullptr;
    for (const Node* option : select->options()) {
        const bool marked =
            option->dirtySelected_ ? *option->dirtySelected_ : option->hasAttribute("selected");
        if (marked) {
            anyChosen = true;
            lastMarked = option;
        }
    }
    // In a multiple select each option stands for itself, and there is no default choice.
    if (select->hasAttribute("multiple")) return hasAttribute("selected");
    // In a single-choice list the last marked option wins: if the second and third of three carry
    // selected, only the third is selected. With none marked, the first one is.
    if (anyChosen) return lastMarked == this;
    auto all = select->options();
    return !all.empty() && all.front() == this;
}

void Node::setSelected(bool selected) {
    if (!is("option")) return;
    if (selected) {
        for (Node* n = parent_; n; n = n->parent_)
            if (n->is("select")) {
                // The others get an explicit false, so that a selected attribute in the markup
                // cannot compete with the new choice. The loop clears this option too, which is
                // why its own state is set after it.
                if (!n->hasAttribute("multiple"))
                    for (Node* option : n->options()) option->dirtySelected_ = false;
                break;
            }
    }
    dirtySelected_ = selected;
}

// ---- Document ----

Node* Document::make(Node::Type type, std::string name) {
    // The document owns every node from its creation, attached or not. Nodes are allocated one by
    // one, so pointers to them survive the growth of nodes_. The number passed is the node's index
    // there, as the size is read before the push.
    nodes_.push_back(std::unique_ptr<Node>(new Node(this, type, std::move(name), uint32_t(nodes_.size()))));
    return nodes_.back().get();
}

Node* Document::createElement(std::string_view tag) { return make(Node::Type::element, lowerASCII(tag)); }

Node* Document::createText(std::string text) {
    Node* node = make(Node::Type::text, "#text");
    node->data_ = std::move(text);
    return node;
}

// Both kinds of parsing go through here in three stages: the linear depth check, gumbo's parse
// inside the arena, and the copy into nodes. The result lists the top-level nodes made, linked to
// the parent if there is one. None means that a limit was hit, with the reason in failure when the
// caller passed it.
std::optional<std::vector<Node*>> Document::parseInto(std::string_view html, Node* parent,
                                                      const std::string* fragmentContext,
                                                      const ParseLimits& limits, ParseFailure* failure) {
    auto fail = [&](ParseFailure why) -> std::optional<std::vector<Node*>> {
        if (failure) *failure = why;
        return std::nullopt;
    };
    // A fragment's elements start below its context element, at least two levels in.
    const size_t contextDepth = fragmentContext ? 2 : 0;
    // The comparison guards the subtraction: a maximum below the context depth gives 0, where an
    // unsigned difference would wrap to a huge limit.
    if (nestsDeeperThan(html, limits.maximumDepth > contextDepth ? limits.maximumDepth - contextDepth : 0))
        return fail(ParseFailure::tooDeep);
    std::vector<Node*> made;
    GumboArena arena;
    arena.limit = limits.maximumMemory;
    // Limits without a clock of their own read the steady clock.
    const std::function<std::chrono::steady_clock::time_point()> now =
        limits.now ? limits.now : [] { return std::chrono::steady_clock::now(); };
    arena.deadline = limits.deadline;
    arena.now = &now;
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboArena::allocate;
    options.deallocator = &GumboArena::deallocate;
    options.userdata = &arena;
    options.max_errors = 0;  // errors are not collected: gumbo repairs what it can anyway
    if (fragmentContext) {
        // A context gumbo does not know, such as a custom element, is parsed as if inside body.
        const GumboTag tag = gumbo_tagn_enum(fragmentContext->data(), unsigned(fragmentContext->size()));
        options.fragment_context = tag == GUMBO_TAG_UNKNOWN ? GUMBO_TAG_BODY : tag;
    }
    GumboOutput* output = guardedParse(arena, options, html);
    // Checked before the output, since a jump out of the parse also gives a null output.
    if (arena.failure) return fail(*arena.failure);
    if (!output) return made;

    // The copy counts against the same bound as gumbo's tree, which lives until the copy is done,
    // and keeps to the same deadline: every 256th node or attribute copied reads the clock, so one
    // element of many attributes cannot hold the parse past it either.
    size_t bytes = arena.bytes;
    size_t sinceCheck = 0;
    auto pastDeadline = [&] {
        if (!arena.deadline || ++sinceCheck < 256) return false;
        sinceCheck = 0;
        return now() >= *arena.deadline;
    };
    auto passesLimits = [&](const Node& node) -> std::optional<ParseFailure> {
        bytes += approximateBytes(node);
        if (bytes > limits.maximumMemory) return ParseFailure::tooLarge;
        if (pastDeadline()) return ParseFailure::tooSlow;
        return std::nullopt;
    };

    // Copy gumbo's tree, iteratively. A fragment's nodes hang under gumbo's html element. Nodes made
    // before the depth turns out too deep are dropped again: no one has seen them yet.
    const size_t before = nodes_.size();
    // Gumbo puts a fragment's nodes under a root element of its own, which is skipped here. A
    // whole document keeps everything below the document node, top-level comments included.
    const GumboVector& top =
        fragmentContext ? output->root->v.element.children : output->document->v.document.children;
    struct Pending {
        const GumboNode* source;
        Node* into;
        size_t depth;  // of the elements it holds
    };
    std::vector<Pending> stack;
    // Runs from the last child to the first, so that the first is on top of the stack. The index
    // is unsigned, so it is tested before it is decremented.
    for (unsigned i = top.length; i-- > 0;)
        stack.push_back({static_cast<const GumboNode*>(top.data[i]), parent, contextDepth});
    while (!stack.empty()) {
        auto [source, into, depth] = stack.back();
        stack.pop_back();
        Node* node = nullptr;
        switch (source->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& element = source->v.element;
                // depth is the level of the holder, so this element is one deeper. With a maximum
                // of 3, html is 1, body 2 and a p in it 3; an element inside that p ends the
                // parse.
                if (depth + 1 > limits.maximumDepth) {
                    // Frees every node this call has made. A parent passed in may still list some
                    // of them, which is why parseHTML discards the whole document when this fails.
                    nodes_.resize(before);
                    return fail(ParseFailure::tooDeep);
                }
                node = make(Node::Type::element, tagName(element));
                if (!copyAttributes(element, node->attributes_, pastDeadline)) {
                    nodes_.resize(before);
                    return fail(ParseFailure::tooSlow);
                }
                for (unsigned i = element.children.length; i-- > 0;)
                    stack.push_back(
                        {static_cast<const GumboNode*>(element.children.data[i]), node, depth + 1});
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                node = make(Node::Type::text, "#text");
                node->data_ = source->v.text.text ? source->v.text.text : "";
                break;
            case GUMBO_NODE_COMMENT:
                node = make(Node::Type::comment, "#comment");
                node->data_ = source->v.text.text ? source->v.text.text : "";
                break;
            // Makes no node, so the check after the switch moves on to the next entry.
            case GUMBO_NODE_DOCUMENT:
                break;
        }
        if (!node) continue;
        // Comes after the attributes and text are filled in, because they are part of what is
        // measured.
        if (auto passed = passesLimits(*node)) {
            nodes_.resize(before);
            return fail(*passed);
        }
        // Links directly, without insertBefore: the node is new and has no parent, and the stack
        // already delivers siblings in order.
        if (into) {
            into->children_.push_back(node);
            node->parent_ = into;
        }
        // Deeper nodes have a newly made holder, so only top-level ones match, also when the
        // parent is null for a fragment.
        if (into == parent) made.push_back(node);
    }
    // Not gumbo_destroy_output: the arena frees every block (see GumboArena).
    return made;
}

std::unique_ptr<Document> Document::parseHTML(std::string_view html, std::string url,
                                              const ParseLimits& limits, ParseFailure* failure) {
    std::unique_ptr<Document> document(new Document());
    document->url_ = std::move(url);
    document->root_ = document->make(Node::Type::document, "#document");
    // The root must exist before the parse, which hangs the top-level nodes under it.
    if (!document->parseInto(html, document->root_, nullptr, limits, failure)) return nullptr;
    return document;
}

std::unique_ptr<Document> Document::parseHTML(std::string_view html, std::string url) {
    // When the limits refuse the page, the caller gets an empty document with the same address.
    // The address is copied here because the second attempt still needs it.
    if (auto document = parseHTML(html, url, ParseLimits{}, nullptr)) return document;
    return parseHTML("", std::move(url), ParseLimits{}, nullptr);
}

std::optional<std::vector<Node*>> Document::parseFragment(std::string_view html, std::string_view contextTag,
                                                          const ParseLimits& limits, ParseFailure* failure) {
    const std::string context(contextTag);
    // The nodes are made under no parent and handed back for the caller to place.
    return parseInto(html, nullptr, &context, limits, failure);
}

// A refused fragment and an empty one both come back as an empty list; use the overload with
// limits to tell them apart.
std::vector<Node*> Document::parseFragment(std::string_view html, std::string_view contextTag) {
    return parseFragment(html, contextTag, ParseLimits{}, nullptr).value_or(std::vector<Node*>{});
}

// The copies belong to this document and the top one has no parent. Values typed, boxes checked
// and options chosen are copied along with the attributes, so a cloned form keeps its current
// state.
Node* Document::cloneNode(const Node* original, bool deep) {
    auto copyOne = [&](const Node* from) {
        Node* to = make(from->type_, from->name_);
        to->attributes_ = from->attributes_;
        to->data_ = from->data_;
        to->dirtyValue_ = from->dirtyValue_;
        to->dirtyChecked_ = from->dirtyChecked_;
        to->dirtySelected_ = from->dirtySelected_;
        return to;
    };
    Node* top = copyOne(original);
    if (!deep) return top;
    std::vector<std::pair<const Node*, Node*>> stack;
    for (auto it = original->children_.rbegin(); it != original->children_.rend(); ++it)
        stack.emplace_back(*it, top);
    while (!stack.empty()) {
        auto [from, into] = stack.back();
        stack.pop_back();
        Node* to = copyOne(from);
        // Entries come off the stack in document order, so appending keeps the order of siblings.
        into->children_.push_back(to);
        to->parent_ = into;
        for (auto it = from->children_.rbegin(); it != from->children_.rend(); ++it)
            stack.emplace_back(*it, to);
    }
    return top;
}

std::unique_ptr<Document> Document::makeEmpty(std::string url) { return parseHTML("", std::move(url)); }

std::unique_ptr<Document> Document::makeText(std::string_view text, std::string url) {
    auto document = makeEmpty(std::move(url));
    Node* pre = document->createElement("pre");
    // The text becomes a text node and is never parsed, so tags in it show up as written.
    pre->appendChild(document->createText(std::string(text)));
    if (Node* body = document->body()) body->appendChild(pre);
    return document;
}

Node* Document::documentElement() const {
    // Comments beside the html element are passed over.
    for (Node* child : root_->children())
        if (child->isElement()) return child;
    return nullptr;
}

Node* Document::head() const {
    if (Node* html = documentElement())
        for (Node* child : html->children())
            if (child->is("head")) return child;
    return nullptr;
}

Node* Document::body() const {
    if (Node* html = documentElement())
        for (Node* child : html->children())
            if (child->is("body")) return child;
    return nullptr;
}

// Lists the nodes in document order, without the scope itself. The list is a snapshot: a caller
// may move or detach nodes while going through it, and the pointers stay valid.
std::vector<Node*> Document::descendants(const Node* scope) const {
    std::vector<Node*> out;
    std::vector<Node*> stack(scope->children().rbegin(), scope->children().rend());
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        // Appends the children in reverse, so the first is taken next and its whole subtree comes
        // before its siblings.
        stack.insert(stack.end(), node->children().rbegin(), node->children().rend());
    }
    return out;
}

Node* Document::elementById(std::string_view id) const {
    // Without this, an element with an empty id attribute would be found.
    if (id.empty()) return nullptr;
    for (Node* n : descendants(root_))
        if (n->isElement() && n->attribute("id") == id) return n;
    return nullptr;
}

std::vector<Node*> Document::elementsByName(std::string_view name) const {
    std::vector<Node*> out;
    for (Node* n : descendants(root_))
        if (n->isElement() && n->attribute("name") == name) out.push_back(n);
    return out;
}

std::vector<Node*> Document::elementsByTag(std::string_view tag, const Node* scope) const {
    const std::string wanted = lowerASCII(tag);
    std::vector<Node*> out;
    for (Node* n : descendants(scope ? scope : root_))
        if (n->isElement() && (wanted == "*" || n->name() == wanted)) out.push_back(n);
    return out;
}

std::vector<Node*> Document::elementsByClass(std::string_view classes, const Node* scope) const {
    const auto wanted = splitWhitespace(classes);
    std::vector<Node*> out;
    if (wanted.empty()) return out;
    for (Node* n : descendants(scope ? scope : root_)) {
        if (!n->isElement()) continue;
        const auto has = splitWhitespace(n->attribute("class").value_or(""));
        // All the wanted classes must be present, in any order: "a b" finds class="b x a".
        if (std::all_of(wanted.begin(), wanted.end(), [&](const std::string& c) {
                return std::find(has.begin(), has.end(), c) != has.end();
            }))
            out.push_back(n);
    }
    return out;
}

// None means that the selector is not valid or not supported; an empty list means that nothing
// matched.
std::optional<std::vector<Node*>> Document::querySelectorAll(std::string_view selectors,
                                                             const Node* scope) const {
    auto list = parseSelectors(selectors);
    if (!list) return std::nullopt;
    const Node* within = scope ? scope : root_;
    std::vector<Node*> out;
    for (Node* n : descendants(within)) {
        if (!n->isElement()) continue;
        // The climb stops at the scope's parent, so the scope itself can serve as an ancestor in
        // the selector, but nothing above it can. Leaving at the first match keeps a node from
        // being listed twice when several selectors of the list fit it.
        for (const auto& complex : *list)
            if (matchesComplex(n, complex, scope && scope != root_ ? scope->parent() : nullptr)) {
                out.push_back(n);
                break;
            }
    }
    return out;
}

std::string Document::title() const {
    for (Node* n : descendants(root_))
        if (n->is("title")) return collapseWhitespace(n->textContent());
    return {};
}

// Changes the first title element, or adds one to the head. A document without a head is left
// unchanged.
void Document::setTitle(std::string_view title) {
    for (Node* n : descendants(root_))
        if (n->is("title")) {
            n->setTextContent(title);
            return;
        }
    Node* head = this->head();
    if (!head) return;
    Node* element = createElement("title");
    element->setTextContent(title);
    head->appendChild(element);
}

// Collects inline text into one line and ends it at block boundaries, so a<div>b</div>c gives
// three lines.
std::vector<std::string> Document::visibleTextLines() const {
    std::vector<std::string> lines;
    std::string line;
    auto breakLine = [&] {
        // Whitespace is collapsed over the whole line, not per node, so a space at the edge of an
        // inline element still separates words. Blank lines are dropped.
        auto text = collapseWhitespace(line);
        if (!text.empty()) lines.push_back(std::move(text));
        line.clear();
    };
    Node* start = body() ? body() : root_;
    // (node, closing) pairs, as in serialization.
    std::vector<std::pair<const Node*, bool>> stack;
    for (auto it = start->children().rbegin(); it != start->children().rend(); ++it)
        stack.emplace_back(*it, false);
    while (!stack.empty()) {
        auto [node, closing] = stack.back();
        stack.pop_back();
        if (closing) {
            breakLine();
            continue;
        }
        if (node->type() == Node::Type::text) {
            line += node->data();
            continue;
        }
        // The children of a hidden element are never pushed, which hides its whole subtree.
        if (!node->isElement() || isHiddenElement(node)) continue;
        const auto& tag = node->name();
        if (tag == "input" || tag == "textarea" || tag == "select") {
            const auto type = node->controlType();
            std::string shown = node->value();
            if (tag == "select") {
                // Shows the option's text where value() would give what is submitted. In a
                // multiple select the last chosen option is the one shown.
                for (const Node* option : node->options())
                    if (option->selected()) shown = collapseWhitespace(option->textContent());
            } else if (type == "password") {
                // Keeps the password out of the text, with one star for each byte.
                shown = std::string(shown.size(), '*');
            } else if (type == "checkbox" || type == "radio") {
                shown = node->checked() ? "x" : " ";
            }
            line += " [" + shown + "] ";
            continue;
        }
        if (tag == "button") {
            line += " [" + collapseWhitespace(node->textContent()) + "] ";
            continue;
        }
        const bool block = blockElements().count(tag) > 0;
        if (block) {
            breakLine();
            // The line ends before the block's content, and this entry ends it again once the
            // children are done.
            stack.emplace_back(node, true);
        }
        for (auto it = node->children().rbegin(); it != node->children().rend(); ++it)
            stack.emplace_back(*it, false);
    }
    // Text after the last block has nothing else to end its line.
    breakLine();
    return lines;
}

}  // namespace korvanta::kit::web
