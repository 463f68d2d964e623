// Label: text state and measurement.
#include "kit/Label.h"

#include "kit/Describe.h"
#include "kit/TextLayout.h"

namespace korvanta::kit {

// Keeps a plain text beside optional attributed runs and measures through the runs: setText drops
// them, setAttributedText derives the plain text from them, and attributedText builds a single run
// when none are set.
Label::Label() : Label(Rect()) {}

Label::Label(Rect frame) : View(frame), font_(Font::system(17)) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
}

AttributedString Label::attributedText() const {
    if (attributed_) return *attributed_;
    return AttributedString(text_, font_, textColor_);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
}

// Width 0 sets no wrapping limit, so this is the size the text wants unwrapped; numberOfLines
// still applies.
Size Label::intrinsicContentSize() const { return sizeThatFits(Size{0, 0}); }

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return Size{0, 0};
    return measureText(attributedText().withDefaults(font_, textColor_), size.width, numberOfLines_);
}

void Label::describeAttributes(std::vector<std::string>& out) const {
    out.push_back(quotedText(text_));
    View::describeAttributes(out);
}

}  // namespace korvanta::kit
