// Regex: ICU's regular expressions over UTF-8 text, so that match positions come out as
// UTF-8 offsets without conversion.
#include "kit/Regex.h"

#include "kit/ICUFormats.h"
#include "kit/Strings.h"

namespace korvanta::kit {

// Compiles a pattern once through ICU and runs every search on a throwaway clone, so matching
// never changes the shared compiled expression. compile fills an Impl, which the Regex then holds
// as const. Each search method builds a Search over the caller's text, checks ready() and makes
// ICU calls that share one status code. ICU functions do nothing once that status holds a failure,
// so one check can cover several calls. wholeMatch and replacingAll hand a failure back as an
// Error, while firstMatch and allMatches report it as nothing found.
struct Regex::Impl {
    std::string source;
    const ICUFormats* icu = nullptr;
    // The compiled pattern; every search works on a clone of it, which shares the pattern.
    URegularExpression* pattern = nullptr;
    Options options;
    // The pattern is still null when compile gives up early. As icu may be null then too, the
    // check also guards the call through it.
    ~Impl() {
        if (pattern) icu->regexClose(pattern);
    }
};

namespace {

// A matcher over one text. ICU keeps a reference to the text, so the text must outlive this.
class Search {
  public:
    // Stops at the first failure, leaving matcher_ null and the failure in status_, so callers
    // must check ready() before searching. The text is opened as UTF-8, which makes ICU's
    // positions byte offsets.
    Search(const ICUFormats& icu, const URegularExpression* pattern, int32_t timeLimit, std::string_view text)
        : icu_(icu) {
        input_ = icu_.text->textOpenUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status_);
        if (U_FAILURE(status_)) return;
        matcher_ = icu_.regexClone(pattern, &status_);
        if (U_FAILURE(status_)) return;
        icu_.regexSetUText(matcher_, input_, &status_);
        if (timeLimit > 0) icu_.regexSetTimeLimit(matcher_, timeLimit, &status_);
    }
    ~Search() {
        if (matcher_) icu_.regexClose(matcher_);  // it holds a clone of input_
        icu_.text->textClose(input_);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    bool ready() const { return U_SUCCESS(status_); }
    UErrorCode& status() { return status_; }
    const ICUFormats& icu() const { return icu_; }
    URegularExpression* matcher() { return matcher_; }

    Error failure() const {
        if (status_ == U_REGEX_TIME_OUT) return Error("regular expression timed out", Regex::kTimedOut);
        return Error(std::string("regular expression failed: ") + icu_.text->errorName(status_),
                     Regex::kMatchFailed);
    }

  private:
    const ICUFormats& icu_;
    UErrorCode status_ = U_ZERO_ERROR;
    UText* input_ = nullptr;
    URegularExpression* matcher_ = nullptr;
};

// Call only after a successful find, since group 0, the whole match, has no position otherwise.
// Searching "é12" for digits gives begin 2 and end 4, because é takes two bytes, so the length is
// 2.
RegexMatch currentMatch(Search& search, std::string_view text) {
    auto begin = static_cast<size_t>(search.icu().regexStart(search.matcher(), 0, &search.status()));
    auto end = static_cast<size_t>(search.icu().regexEnd(search.matcher(), 0, &search.status()));
    return RegexMatch{begin, end - begin, std::string(text.substr(begin, end - begin))};
}

// Continues from the end of the previous match. False means either no further match or a failure,
// so only the status tells the two apart.
bool findNext(Search& search) { return search.icu().regexFindNext(search.matcher(), &search.status()); }

}  // namespace

Result<Regex> Regex::compile(std::string_view pattern, Options options) {
    auto impl = std::make_shared<Impl>();
    impl->source = std::string(pattern);
    impl->options = options;
    impl->icu = ICUFormats::shared();
    if (!impl->icu) return Error("the regular expression engine cannot be loaded", kInvalidPattern);
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const std::u16string source = toUtf16(pattern);
    impl->pattern =
        impl->icu->regexOpen(source.data(), static_cast<int32_t>(source.size()),
                             options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, &where, &status);
    // Returning here drops the only reference to impl, whose destructor closes any pattern that
    // was opened.
    if (U_FAILURE(status) || !impl->pattern) {
        return Error("invalid regular expression at offset " + std::to_string(where.offset) + ": " +
                         impl->icu->text->errorName(status),
                     kInvalidPattern);
    }
    return Regex(std::move(impl));
}

const std::string& Regex::pattern() const { return impl_->source; }

Result<bool> Regex::wholeMatch(std::string_view text) const {
    Search search(*impl_->icu, impl_->pattern, impl_->options.timeLimit, text);
    if (!search.ready()) return search.failure();
    // A start of -1 means ICU's whole region, which is the entire text because no region is ever
    // set.
    bool matched = search.icu().regexMatches(search.matcher(), -1, &search.status());
    if (U_FAILURE(search.status())) return search.failure();
    return matched;
}

bool Regex::matches(std::string_view text) const { return wholeMatch(text).valueOr(false); }

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    Search search(*impl_->icu, impl_->pattern, impl_->options.timeLimit, text);
    if (!search.ready() || !findNext(search) || U_FAILURE(search.status())) return std::nullopt;
    RegexMatch match = currentMatch(search, text);
    if (U_FAILURE(search.status())) return std::nullopt;
    return match;
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    Search search(*impl_->icu, impl_->pattern, impl_->options.timeLimit, text);
    std::vector<RegexMatch> matches;
    if (!search.ready()) return matches;
    // ICU moves forward after an empty match, so the loop ends even for a pattern such as a*.
    while (findNext(search) && U_SUCCESS(search.status())) {
        matches.push_back(currentMatch(search, text));
    }
    // A time-out midway discards the matches already found, so a partial list never passes for a
    // complete one.
    if (U_FAILURE(search.status())) matches.clear();
    return matches;
}

Result<std::string> Regex::replacingAll(std::string_view text, std::string_view replacement) const {
    Search search(*impl_->icu, impl_->pattern, impl_->options.timeLimit, text);
    if (!search.ready()) return search.failure();
    const ICUText& common = *search.icu().text;
    // Must stay alive until withText is closed, since the UText refers to this buffer instead of
    // copying it.
    const std::u16string with = toUtf16(replacement);
    UText withText = UTEXT_INITIALIZER;
    common.textOpenUChars(&withText, with.data(), static_cast<int64_t>(with.size()), &search.status());
    // Given no text to write to, ICU makes one of its own (UTF-16), closed here.
    UText* replaced = nullptr;
    if (search.ready())
        replaced = search.icu().regexReplaceAll(search.matcher(), &withText, nullptr, &search.status());
    common.textClose(&withText);
    std::u16string out;
    if (replaced && search.ready()) {
        // The native length of UTF-16 text counts code units, so the buffer fits exactly. It
        // leaves ICU no room for a terminator, which ICU reports as a warning, and ready() accepts
        // warnings.
        out.resize(static_cast<size_t>(common.textNativeLength(replaced)));
        common.textExtract(replaced, 0, static_cast<int64_t>(out.size()), out.data(),
                           static_cast<int32_t>(out.size()), &search.status());
    }
    // Closed before the status is checked, so a failed extraction does not leak it.
    if (replaced) common.textClose(replaced);
    if (U_FAILURE(search.status())) return search.failure();
    return toUtf8(out);
}

// Compiles the pattern anew on each call. ok() has to be tested first because reaching through a
// failed Result aborts.
bool matchesPattern(std::string_view pattern, std::string_view text, int32_t timeLimit) {
    auto regex = Regex::compile(pattern, Regex::Options{.caseInsensitive = false, .timeLimit = timeLimit});
    return regex.ok() && regex->matches(text);
}

}  // namespace korvanta::kit
