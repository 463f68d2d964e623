// Regex: regular expressions with ICU's syntax and engine, on UTF-8 text.
//
// A compiled Regex is immutable and may be shared and used from any thread at once. Patterns that
// come from outside (the gateway, a merchant's settings) must run with a time limit, so that a
// pattern with catastrophic backtracking costs a bounded time and counts as no match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"

namespace korvanta::kit {

struct RegexMatch {
    size_t offset = 0;  // UTF-8 byte offset of the match in the searched text
    size_t length = 0;  // in UTF-8 bytes
    std::string text;
    bool operator==(const RegexMatch&) const = default;
};

class Regex {
  public:
    // Error codes.
    static constexpr int kInvalidPattern = 1;
    static constexpr int kTimedOut = 2;
    static constexpr int kMatchFailed = 3;  // the engine gave up otherwise (e.g. its stack limit)

    // The time limit for patterns from outside, in ICU's time units (a fixed count of match steps;
    // 200 is some tens of milliseconds on current machines). Real validation patterns on field
    // texts finish in microseconds.
    static constexpr int32_t kOutsidePatternTimeLimit = 200;

    struct Options {
        bool caseInsensitive = false;
        int32_t timeLimit = 0;  // 0: no limit
    };

    static Result<Regex> compile(std::string_view pattern, Options options);
    static Result<Regex> compile(std::string_view pattern) { return compile(pattern, Options{}); }

    // Whether the pattern matches the whole text (no anchors needed). Fails when the time limit is
    // reached or the engine gives up.
    Result<bool> wholeMatch(std::string_view text) const;
    // The same, with every failure counting as no match.
    bool matches(std::string_view text) const;

    // The leftmost match; absent when there is none or the search fails.
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    // Every match, left to right, not overlapping. Empty when the search fails.
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    // Replaces every match; "$1" in the replacement inserts a capture group, "\$" a dollar sign.
    Result<std::string> replacingAll(std::string_view text, std::string_view replacement) const;

    const std::string& pattern() const;

  private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

// Whole-text match of a pattern from outside, under the outside time limit. An invalid pattern,
// a time-out or any other failure counts as no match.
bool matchesPattern(std::string_view pattern, std::string_view text,
                    int32_t timeLimit = Regex::kOutsidePatternTimeLimit);

}  // namespace korvanta::kit
