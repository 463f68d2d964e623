// ICU's common library (grapheme and word breaks, full case mapping, character categories, UText),
// opened with dlopen on first use through its C interface. ASCII text, white space and the
// conversions between UTF-8 and UTF-16 (kit/Strings.h) do without it; linked, it cost every process
// its pages at start (about 0.7 MB, most of them its symbol and relocation tables).
#pragma once

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

namespace korvanta::kit {

struct ICUText {
    decltype(&ubrk_open) breakOpen = nullptr;
    decltype(&ubrk_close) breakClose = nullptr;
    decltype(&ubrk_setText) breakSetText = nullptr;
    decltype(&ubrk_setUText) breakSetUText = nullptr;
    decltype(&ubrk_first) breakFirst = nullptr;
    decltype(&ubrk_next) breakNext = nullptr;

    decltype(&u_strToUpper) toUpper = nullptr;
    decltype(&u_strToLower) toLower = nullptr;
    decltype(&u_strToTitle) toTitle = nullptr;
    decltype(&u_strCaseCompare) caseCompare = nullptr;
    decltype(&u_charType) charType = nullptr;
    decltype(&u_errorName) errorName = nullptr;

    decltype(&utext_openUTF8) textOpenUTF8 = nullptr;
    decltype(&utext_openUChars) textOpenUChars = nullptr;
    decltype(&utext_nativeLength) textNativeLength = nullptr;
    decltype(&utext_extract) textExtract = nullptr;
    decltype(&utext_close) textClose = nullptr;

    // The library, opened on the first call (from any thread) and never closed; null when it cannot
    // be opened or lacks an entry.
    static const ICUText* shared();
};

}  // namespace korvanta::kit
