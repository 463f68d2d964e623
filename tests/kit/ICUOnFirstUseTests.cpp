// ICU's common library is opened by the first text that needs it: ASCII text, white space and the
// UTF-8 / UTF-16 conversions are answered without it, and the white-space list agrees with the
// library's own property.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "kit/AttributedString.h"
#include "kit/LibraryOnFirstUse.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "kit/TextField.h"

using namespace korvanta::kit;

// ICU's C names carry its version (u_isUWhiteSpace is u_isUWhiteSpace_72): the expansion is the name.
#define ICU_NAME(name) ICU_EXPANDED(name)
#define ICU_EXPANDED(name) #name

namespace {

bool libraryOpened() { return dlopen(KORVANTA_ICU_UC_LIBRARY, RTLD_NOW | RTLD_NOLOAD) != nullptr; }

TEST(ICUOnFirstUseTest, OnlyTextThatNeedsTheLibraryOpensIt) {
    struct Case {
        const char* what;
        std::function<void()> use;
        bool opens;
    };
    const Case cases[] = {
        {"ASCII text, white space and conversions",
         [] {
             trimmed("\u00A0 4111 \u3000\u2028");
             uppercased("visa");
             lowercased("VISA");
             caseInsensitiveEquals("OnDemand", "ONDEMAND");
             characterCount("a\r\nb");
             prefix("HDFC", 2);
             doubleValue("\u2028 12.5");
             utf16Length("₹ 100 👍");
             toUtf8(toUtf16("₹ 100 \xff"));
             AttributedString text("₹ 100 👍");
             text.addAttributes(TextRange{2, 3}, std::nullopt, Color(), true);
             TextField field;
             field.setText("₹ 100");
             field.text();
         },
         false},
        {"non-ASCII case mapping", [] { uppercased("straße"); }, true},
        {"a non-ASCII character count", [] { characterCount("🇮🇳"); }, true},
    };
    // Each in a fresh process: the test program run again for this test alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                if (libraryOpened()) std::exit(2);  // opened before any text was asked about
                c.use();
                std::exit(libraryOpened() ? 1 : 0);
            },
            ::testing::ExitedWithCode(c.opens ? 1 : 0), "")
            << c.what;
    }
}

TEST(ICUOnFirstUseTest, WhiteSpaceIsTheLibrarysProperty) {
    LibraryOnFirstUse library(KORVANTA_ICU_UC_LIBRARY);
    decltype(&u_isUWhiteSpace) isUWhiteSpace = nullptr;
    library.bind(isUWhiteSpace, ICU_NAME(u_isUWhiteSpace));
    ASSERT_TRUE(library.complete());
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(isWhiteSpace(c), bool(isUWhiteSpace(static_cast<UChar32>(c)))) << std::hex << uint32_t(c);
    }
}

}  // namespace
