// TextField: focus, and edits asked of the delegate in UTF-16 ranges.
#include "kit/TextField.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "kit/Describe.h"
#include "kit/ICUText.h"
#include "kit/Strings.h"
#include "kit/TextLayout.h"

namespace korvanta::kit {

namespace {

// The code points of UTF-16 text, a surrogate alone counted as one.
size_t codePointCount(const std::u16string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n) i += splitsSurrogatePair(text, i + 1) ? 2 : 1;
    return n;
}

// Grapheme-cluster boundaries of `text` in UTF-16 offsets, from 0 to its length.
std::vector<size_t> graphemeBoundaries(const std::u16string& text) {
    std::vector<size_t> out{0};
    if (text.empty()) return out;
    // ASCII, the usual case (digits, card numbers), needs no break rules: only CR LF stays together.
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; })) {
        for (size_t i = 1; i <= text.size(); ++i)
            if (!(i < text.size() && text[i - 1] == u'\r' && text[i] == u'\n')) out.push_back(i);
        return out;
    }
    const ICUText* icu = ICUText::shared();
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it =
        icu ? icu->breakOpen(UBRK_CHARACTER, "", text.data(), static_cast<int32_t>(text.size()), &status)
            : nullptr;
    if (U_FAILURE(status) || !it) {
        // Without ICU's rules, fall back to code points so that no surrogate pair is ever split.
        for (size_t i = 0; i < text.size();) {
            i += splitsSurrogatePair(text, i + 1) ? 2 : 1;
            out.push_back(i);
        }
        return out;
    }
    icu->breakFirst(it);
    for (int32_t b = icu->breakNext(it); b != UBRK_DONE; b = icu->breakNext(it))
        out.push_back(static_cast<size_t>(b));
    icu->breakClose(it);
    return out;
}

// Overwrites the whole buffer, past the end of the text too, then empties it: what a field holds may
// be a card number, and neither glibc nor the string wipes a buffer it lets go.
template <class Text>
void wipe(Text& text) {
    if (text.capacity() == 0) return;
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size() * sizeof(text[0]));
    text.clear();
}

// Appends code point `c` as UTF-8.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// What a field is measured by in place of its text, which must never reach the shared measurement
// cache (its keys hold the text and outlive the checkout) nor a plaintext copy on the heap: the
// same grapheme clusters, each replaced by a stand-in of about its width and of the same script, so
// the same face and line height. Digits become "0" (the faces' digits are all as wide), letters "x"
// or "X", an Indian script's syllable that script's KA; spaces and ASCII punctuation stay, as they
// give the text its shape ("0000 0000", "00/00") and hold nothing secret. A secure field shows one
// dot a character, and is measured by them.
std::string measuredStandIn(const std::u16string& text, bool secure) {
    std::string out;
    if (secure) {
        for (size_t i = 0, n = codePointCount(text); i < n; ++i) out += "\u2022";
        return out;
    }
    const auto bounds = graphemeBoundaries(text);
    for (size_t i = 1; i < bounds.size(); ++i) {
        char32_t c = text[bounds[i - 1]];
        if (c < 0x80) {
            if (c >= '0' && c <= '9')
                c = '0';
            else if (c >= 'a' && c <= 'z')
                c = 'x';
            else if (c >= 'A' && c <= 'Z')
                c = 'X';
        } else if (c >= 0x0900 && c <= 0x0D7F) {
            // Devanagari to Malayalam share one layout: KA is at 0x15 in each block of 128.
            c = (c & ~char32_t{0x7F}) + 0x15;
        } else {
            c = 'x';
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(Rect frame) : Control(frame), font_(Font::system(17)) {}

TextField::~TextField() { wipe(text_); }

std::string TextField::text() const { return toUtf8(text_); }

void TextField::setText(std::string_view text) {
    std::u16string next = toUtf16(text);
    wipe(text_);
    text_ = std::move(next);
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
}

// --- Focus ---

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto self = std::static_pointer_cast<TextField>(shared_from_this());
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (auto current = currentFirstResponder(); current && current != self) {
        if (!current->resignFirstResponder()) return false;
    }
    setCurrentFirstResponder(self);
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    return true;
}

bool TextField::resignResponder(bool forced) {
    if (!isFirstResponder()) return true;
    auto keep = shared_from_this();
    if (!forced) {
        if (auto d = delegate(); d && !d->textFieldShouldEndEditing(*this)) return false;
    }
    setCurrentFirstResponder(nullptr);
    if (auto d = delegate()) d->textFieldDidEndEditingWithReason(*this, TextFieldEndReason::committed);
    sendActions(ControlEvent::editingDidEnd);
    return true;
}

bool TextField::focus() {
    if (!isEnabled() || !receivesTouches()) return false;
    return becomeFirstResponder();
}

bool TextField::ensureFocus() { return isFirstResponder() || focus(); }

// --- Edits ---

bool TextField::edit(TextRange range, const std::u16string& replacement) {
    auto keep = shared_from_this();
    if (auto d = delegate()) {
        std::string asked = toUtf8(replacement);
        const bool agreed = d->textFieldShouldChangeCharacters(*this, range, asked);
        wipe(asked);
        if (!agreed) return false;
    }
    // The delegate may have changed the text while it was asked; apply only where the range still fits.
    if (range.end() > text_.size() || splitsSurrogatePair(text_, range.location) ||
        splitsSurrogatePair(text_, range.end()))
        return false;
    // Into a buffer of its own, so the one before is wiped rather than freed as it is.
    std::u16string next;
    next.reserve(text_.size() - range.length + replacement.size());
    next.append(text_, 0, range.location).append(replacement).append(text_, range.end());
    wipe(text_);
    text_ = std::move(next);
    sendActions(ControlEvent::editingChanged);
    return true;
}

size_t TextField::type(std::string_view text) {
    if (!ensureFocus()) return 0;
    std::u16string typed = toUtf16(text);
    auto bounds = graphemeBoundaries(typed);
    size_t accepted = 0;
    for (size_t i = 1; i < bounds.size(); ++i) {
        if (!isFirstResponder()) break;  // a handler ended the editing
        std::u16string key = typed.substr(bounds[i - 1], bounds[i] - bounds[i - 1]);
        if (edit(TextRange{text_.size(), 0}, key)) ++accepted;
        wipe(key);
    }
    wipe(typed);
    return accepted;
}

bool TextField::paste(std::string_view text) {
    if (!ensureFocus()) return false;
    std::u16string pasted = toUtf16(text);
    const bool changed = edit(TextRange{text_.size(), 0}, pasted);
    wipe(pasted);
    return changed;
}

bool TextField::replace(TextRange range, std::string_view replacement) {
    if (!ensureFocus()) return false;
    if (range.end() < range.location || range.end() > text_.size() ||
        splitsSurrogatePair(text_, range.location) || splitsSurrogatePair(text_, range.end()))
        return false;
    std::u16string pasted = toUtf16(replacement);
    const bool changed = edit(range, pasted);
    wipe(pasted);
    return changed;
}

void TextField::deleteBackward() {
    if (!ensureFocus() || text_.empty()) return;
    auto bounds = graphemeBoundaries(text_);
    size_t start = bounds.size() >= 2 ? bounds[bounds.size() - 2] : 0;
    edit(TextRange{start, text_.size() - start}, u"");
}

bool TextField::clear() {
    if (!ensureFocus()) return false;
    if (text_.empty()) return true;
    edit(TextRange{0, text_.size()}, u"");
    return text_.empty();
}

bool TextField::returnKey() {
    if (!isFirstResponder()) return false;
    auto keep = shared_from_this();
    bool agreed = true;
    if (auto d = delegate()) agreed = d->textFieldShouldReturn(*this);
    if (agreed && actionCount(ControlEvent::editingDidEndOnExit) > 0) {
        sendActions(ControlEvent::editingDidEndOnExit);
        resignFirstResponder();
    }
    return agreed;
}

Size TextField::intrinsicContentSize() const {
    return measureText(text_.empty() ? placeholder_ : measuredStandIn(text_, secure_), font_);
}

void TextField::describeAttributes(std::vector<std::string>& out) const {
    if (secure_) {
        // Secrets never reach a snapshot: one bullet per character.
        std::string dots;
        for (size_t i = 0, n = codePointCount(text_); i < n; ++i) dots += "\u2022";
        out.push_back(quotedText(dots));
    } else {
        out.push_back(quotedText(text()));
    }
    if (text_.empty() && !placeholder_.empty()) out.push_back("placeholder=" + quotedText(placeholder_));
    // Not Control's: a field's words come in its own order (secure and focus before disabled).
    View::describeAttributes(out);  // NOLINT(bugprone-parent-virtual-call)
    if (secure_) out.push_back("secure");
    if (isFirstResponder()) out.push_back("first-responder");
    if (!isEnabled()) out.push_back("disabled");
}

}  // namespace korvanta::kit
