// Golden snapshots: a screen's text snapshot (kit::describe) compared with a small file under
// tests/golden, so that a change in what a screen shows is one readable diff.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace korvanta::testing {

// Whether `snapshot` equals tests/golden/<name>.txt; `name` is lower case letters, digits, '-' and
// '_'. With KORVANTA_UPDATE_GOLDEN=1 in the environment the file is written instead and the check
// holds. A missing or differing file fails with the first differing line and the whole snapshot.
::testing::AssertionResult matchesGolden(const std::string& name, const std::string& snapshot);

}  // namespace korvanta::testing
