/*
 * Builds one process-wide table of ICU's regular expression, calendar and date functions, looked
 * up by name at run time. The first call to shared() runs loadFormats(), which gets the common
 * library's table, opens the i18n library and binds each entry. The table is handed out only if
 * the library object then reports itself complete, so callers get a filled table or null.
 */
#include "kit/ICUFormats.h"

#include "kit/LibraryOnFirstUse.h"

// ICU renames its C entry points by version (uregex_open is uregex_open_72): the macro's expansion
// is the name to look up.
#define KORVANTA_ICU_NAME(name) KORVANTA_ICU_EXPANDED(name)
// The # operator does not expand its operand, so the outer macro must expand the name first; used
// directly, this one would give "uregex_open" without the version.
#define KORVANTA_ICU_EXPANDED(name) #name

namespace korvanta::kit {

namespace {

const ICUFormats* loadFormats() {
    // Its texts and error names are the common library's, which it depends on: opened first.
    const ICUText* text = ICUText::shared();
    if (!text) return nullptr;
    LibraryOnFirstUse library(KORVANTA_ICU_I18N_LIBRARY);
    if (!library.opened()) return nullptr;
    auto* f = new ICUFormats();
    f->text = text;
    // Generic because each entry has its own function pointer type, taken by reference so that
    // bind can fill it in.
    auto bind = [&](auto& entry, const char* name) { library.bind(entry, name); };
    bind(f->regexOpen, KORVANTA_ICU_NAME(uregex_open));
    bind(f->regexClone, KORVANTA_ICU_NAME(uregex_clone));
    bind(f->regexClose, KORVANTA_ICU_NAME(uregex_close));
    bind(f->regexSetUText, KORVANTA_ICU_NAME(uregex_setUText));
    bind(f->regexSetTimeLimit, KORVANTA_ICU_NAME(uregex_setTimeLimit));
    bind(f->regexMatches, KORVANTA_ICU_NAME(uregex_matches64));
    bind(f->regexFindNext, KORVANTA_ICU_NAME(uregex_findNext));
    bind(f->regexStart, KORVANTA_ICU_NAME(uregex_start64));
    bind(f->regexEnd, KORVANTA_ICU_NAME(uregex_end64));
    bind(f->regexReplaceAll, KORVANTA_ICU_NAME(uregex_replaceAllUText));
    bind(f->calendarOpen, KORVANTA_ICU_NAME(ucal_open));
    bind(f->calendarClose, KORVANTA_ICU_NAME(ucal_close));
    bind(f->calendarZoneID, KORVANTA_ICU_NAME(ucal_getTimeZoneID));
    bind(f->dateOpen, KORVANTA_ICU_NAME(udat_open));
    bind(f->dateClose, KORVANTA_ICU_NAME(udat_close));
    bind(f->dateSetCalendar, KORVANTA_ICU_NAME(udat_setCalendar));
    bind(f->dateCalendar, KORVANTA_ICU_NAME(udat_getCalendar));
    bind(f->dateSetLenient, KORVANTA_ICU_NAME(udat_setLenient));
    bind(f->dateFormat, KORVANTA_ICU_NAME(udat_format));
    bind(f->dateParse, KORVANTA_ICU_NAME(udat_parse));
    if (library.complete()) return f;
    delete f;
    return nullptr;
}

}  // namespace

const ICUFormats* ICUFormats::shared() {
    // The static is initialised once, even with several threads calling. A null result is kept
    // too, so a failed load is not tried again.
    static const ICUFormats* formats = loadFormats();
    return formats;
}

}  // namespace korvanta::kit
