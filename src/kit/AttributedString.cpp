// AttributedString: runs, and attribute ranges counted in UTF-16 code units.
#include "kit/AttributedString.h"

#include <algorithm>

#include "kit/Strings.h"

namespace korvanta::kit {

// Keeps styled text as a list of UTF-8 runs and restyles parts of it by UTF-16 position. Text
// enters through append, which drops empty runs. addAttributes checks a range against the joined
// text, rebuilds the list with runs cut at the range's ends, then lets mergeAdjacentRuns join
// neighbours that came out alike. withDefaults works on a copy, so the original keeps its absent
// attributes.
AttributedString::AttributedString(std::string text, std::optional<Font> font, std::optional<Color> color) {
    append(std::move(text), std::move(font), color);
}

std::string AttributedString::string() const {
    std::string out;
    for (const auto& r : runs_) out += r.text;
    return out;
}

bool AttributedString::empty() const {
    for (const auto& r : runs_)
        if (!r.text.empty()) return false;
    return true;
}

size_t AttributedString::utf16Length() const {
    size_t n = 0;
    for (const auto& r : runs_) n += toUtf16(r.text).size();
    return n;
}

AttributedString& AttributedString::append(TextRun run) {
    // Runs that look alike are not joined here, so equal text appended in different pieces can
    // compare unequal.
    if (!run.text.empty()) runs_.push_back(std::move(run));
    return *this;
}

AttributedString& AttributedString::append(std::string text, std::optional<Font> font,
                                           std::optional<Color> color) {
    return append(TextRun{std::move(text), std::move(font), color, false});
}

bool AttributedString::addAttributes(TextRange range, const std::optional<Font>& font,
                                     std::optional<Color> color, std::optional<bool> underline) {
    auto whole = toUtf16(string());
    // The second test catches overflow in end(): location 5 with the largest size_t as length
    // wraps to 4, which could pass the first test.
    if (range.end() > whole.size() || range.end() < range.location) return false;
    if (splitsSurrogatePair(whole, range.location) || splitsSurrogatePair(whole, range.end())) return false;
    if (range.length == 0) return true;

    std::vector<TextRun> out;
    size_t pos = 0;
    for (const auto& run : runs_) {
        auto text = toUtf16(run.text);
        size_t len = text.size();
        size_t start = pos, stop = pos + len;
        pos = stop;
        // The range is half-open, so a run that only touches one of its ends is copied unchanged.
        if (stop <= range.location || start >= range.end()) {
            out.push_back(run);
            continue;
        }
        // Split the run into the part before the range, the part inside and the part after.
        size_t inFrom = std::max(start, range.location) - start;
        // Both offsets count from the run's own start. With runs of 4 and 6 units and a range from
        // 2 to 7, the first run gives 2 to 4 and the second 0 to 3.
        size_t inTo = std::min(stop, range.end()) - start;
        auto piece = [&](size_t from, size_t to) {
            TextRun r = run;
            r.text = toUtf8(std::u16string_view(text).substr(from, to - from));
            return r;
        };
        if (inFrom > 0) out.push_back(piece(0, inFrom));
        TextRun mid = piece(inFrom, inTo);
        // An absent argument keeps what the run had, so this can set an attribute but not clear
        // one.
        if (font) mid.font = font;
        if (color) mid.color = color;
        if (underline) mid.underline = *underline;
        out.push_back(std::move(mid));
        if (inTo < len) out.push_back(piece(inTo, len));
    }
    runs_ = std::move(out);
    mergeAdjacentRuns();
    return true;
}

void AttributedString::mergeAdjacentRuns() {
    std::vector<TextRun> merged;
    for (auto& r : runs_) {
        // An absent font or colour matches only another absent one, not an equal default.
        if (!merged.empty() && merged.back().font == r.font && merged.back().color == r.color &&
            merged.back().underline == r.underline)
            merged.back().text += r.text;
        else
            merged.push_back(std::move(r));
    }
    runs_ = std::move(merged);
}

AttributedString AttributedString::withDefaults(const Font& font, const Color& color) const {
    AttributedString out = *this;
    for (auto& r : out.runs_) {
        if (!r.font) r.font = font;
        if (!r.color) r.color = color;
    }
    return out;
}

}  // namespace korvanta::kit
