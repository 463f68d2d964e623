/*
 * Builds one process-wide table of ICU's text functions, looked up by name at run time. The first
 * call to shared() runs loadText(), which opens the common library, binds each entry and drops the
 * table unless the library object reports itself complete. It needs no other table, while the
 * loader of the i18n library calls shared() here before its own work.
 */
#include "kit/ICUText.h"

#include "kit/LibraryOnFirstUse.h"

// ICU renames its C entry points by version (u_strToUpper is u_strToUpper_72): the macro's expansion
// is the name to look up.
#define KORVANTA_ICU_NAME(name) KORVANTA_ICU_EXPANDED(name)
#define KORVANTA_ICU_EXPANDED(name) #name

namespace korvanta::kit {

namespace {

const ICUText* loadText() {
    LibraryOnFirstUse library(KORVANTA_ICU_UC_LIBRARY);
    if (!library.opened()) return nullptr;
    auto* t = new ICUText();
    auto bind = [&](auto& entry, const char* name) { library.bind(entry, name); };
    bind(t->breakOpen, KORVANTA_ICU_NAME(ubrk_open));
    bind(t->breakClose, KORVANTA_ICU_NAME(ubrk_close));
    bind(t->breakSetText, KORVANTA_ICU_NAME(ubrk_setText));
    bind(t->breakSetUText, KORVANTA_ICU_NAME(ubrk_setUText));
    bind(t->breakFirst, KORVANTA_ICU_NAME(ubrk_first));
    bind(t->breakNext, KORVANTA_ICU_NAME(ubrk_next));
    bind(t->toUpper, KORVANTA_ICU_NAME(u_strToUpper));
    bind(t->toLower, KORVANTA_ICU_NAME(u_strToLower));
    bind(t->toTitle, KORVANTA_ICU_NAME(u_strToTitle));
    bind(t->caseCompare, KORVANTA_ICU_NAME(u_strCaseCompare));
    bind(t->charType, KORVANTA_ICU_NAME(u_charType));
    bind(t->errorName, KORVANTA_ICU_NAME(u_errorName));
    bind(t->textOpenUTF8, KORVANTA_ICU_NAME(utext_openUTF8));
    bind(t->textOpenUChars, KORVANTA_ICU_NAME(utext_openUChars));
    bind(t->textNativeLength, KORVANTA_ICU_NAME(utext_nativeLength));
    bind(t->textExtract, KORVANTA_ICU_NAME(utext_extract));
    bind(t->textClose, KORVANTA_ICU_NAME(utext_close));
    // Checked once after all the binds, so none of them needs its own test.
    if (library.complete()) return t;
    delete t;
    return nullptr;
}

}  // namespace

const ICUText* ICUText::shared() {
    // Later calls return the same pointer, null included, without opening the library again.
    static const ICUText* text = loadText();
    return text;
}

}  // namespace korvanta::kit
