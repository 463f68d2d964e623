// Describe: a stable text snapshot of what a view tree shows, for tests and the demo.
//
// One line per shown view, indented two spaces per depth: the kind, "#identifier" when it has one,
// "tag=N" when not 0, then the view's own words (quoted texts, state that differs from the default).
// Hidden views, views of alpha 0 and everything inside them are left out. The same tree always gives
// the same text.
#pragma once

#include <string>
#include <string_view>

#include "kit/View.h"

namespace korvanta::kit {

std::string describe(const View& view);
std::string describe(const std::shared_ptr<View>& view);

// A text in double quotes with backslash escapes for quotes, backslashes and control characters.
std::string quotedText(std::string_view text);
// A number in its shortest exact form ("0.3", "12"), independent of the locale.
std::string snapshotNumber(double value);

}  // namespace korvanta::kit
