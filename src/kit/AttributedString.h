// AttributedString: text as runs that each carry their own font and colour, plus paragraph style.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "kit/Color.h"
#include "kit/Font.h"

namespace korvanta::kit {

// A range in UTF-16 code units, as text fields and attributed strings count.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

enum class TextAlignment { natural, left, center, right, justified };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double headIndent = 0;
    double firstLineHeadIndent = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

// A piece of text with its attributes; an absent attribute means the holder's default (a label's
// font or text colour).
struct TextRun {
    std::string text;  // UTF-8
    std::optional<Font> font;
    std::optional<Color> color;
    bool underline = false;
    bool operator==(const TextRun&) const = default;
};

class AttributedString {
  public:
    AttributedString() = default;
    explicit AttributedString(std::string text, std::optional<Font> font = std::nullopt,
                              std::optional<Color> color = std::nullopt);

    const std::vector<TextRun>& runs() const { return runs_; }
    std::string string() const;
    bool empty() const;
    size_t utf16Length() const;

    AttributedString& append(TextRun run);
    AttributedString& append(std::string text, std::optional<Font> font = std::nullopt,
                             std::optional<Color> color = std::nullopt);

    // Sets font and/or colour on a UTF-16 range, splitting runs at its ends. A range that does not
    // fit the text, or that cuts a surrogate pair, changes nothing and answers false.
    bool addAttributes(TextRange range, const std::optional<Font>& font, std::optional<Color> color,
                       std::optional<bool> underline = std::nullopt);

    const std::optional<ParagraphStyle>& paragraphStyle() const { return paragraphStyle_; }
    void setParagraphStyle(std::optional<ParagraphStyle> style) { paragraphStyle_ = style; }

    // The same text with the holder's defaults filled into runs that lack them.
    AttributedString withDefaults(const Font& font, const Color& color) const;

    bool operator==(const AttributedString&) const = default;

  private:
    void mergeAdjacentRuns();
    std::vector<TextRun> runs_;
    std::optional<ParagraphStyle> paragraphStyle_;
};

}  // namespace korvanta::kit
