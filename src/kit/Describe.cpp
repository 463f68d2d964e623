// Describe: the snapshot walk.
#include "kit/Describe.h"

#include <charconv>
#include <cstdio>

namespace korvanta::kit {

namespace {

// Writes a view before its subviews, in their order. A view that does not appear in the snapshot
// adds no line and hands its own depth on, so its children line up as if they belonged to its
// parent.
void walk(const View& view, int depth, std::string& out) {
    // Returning before the loop over subviews is what leaves out the whole subtree.
    if (view.isHidden() || view.alpha() <= 0) return;
    int childDepth = depth;
    if (view.appearsInSnapshot()) {
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += view.kindName();
        if (!view.identifier().empty()) line += " #" + view.identifier();
        if (view.tag() != 0) line += " tag=" + std::to_string(view.tag());
        std::vector<std::string> words;
        view.describeAttributes(words);
        for (const auto& w : words) line += " " + w;
        out += line;
        out += '\n';
        childDepth = depth + 1;
    }
    for (const auto& s : view.subviews()) walk(*s, childDepth, out);
}

}  // namespace

std::string describe(const View& view) {
    std::string out;
    walk(view, 0, out);
    return out;
}

std::string describe(const std::shared_ptr<View>& view) { return view ? describe(*view) : std::string(); }

std::string snapshotNumber(double value) {
    // to_chars picks the shortest digits that read back as the same double; the longest such text
    // has 24 characters, so 32 bytes are enough.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace korvanta::kit
