// ICU's i18n library (regular expressions, dates and calendars), opened with dlopen on first use
// through its C interface. Only the rules of some screens and the date fields need it, and mapped
// at start it costs every process about 1.5 MB of pages (most of them its relocations).
#pragma once

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/uregex.h>

#include "kit/ICUText.h"

namespace korvanta::kit {

struct ICUFormats {
    // The common library beneath (UText, error names).
    const ICUText* text = nullptr;

    decltype(&uregex_open) regexOpen = nullptr;
    decltype(&uregex_clone) regexClone = nullptr;
    decltype(&uregex_close) regexClose = nullptr;
    decltype(&uregex_setUText) regexSetUText = nullptr;
    decltype(&uregex_setTimeLimit) regexSetTimeLimit = nullptr;
    decltype(&uregex_matches64) regexMatches = nullptr;
    decltype(&uregex_findNext) regexFindNext = nullptr;
    decltype(&uregex_start64) regexStart = nullptr;
    decltype(&uregex_end64) regexEnd = nullptr;
    decltype(&uregex_replaceAllUText) regexReplaceAll = nullptr;

    decltype(&ucal_open) calendarOpen = nullptr;
    decltype(&ucal_close) calendarClose = nullptr;
    decltype(&ucal_getTimeZoneID) calendarZoneID = nullptr;
    decltype(&udat_open) dateOpen = nullptr;
    decltype(&udat_close) dateClose = nullptr;
    decltype(&udat_setCalendar) dateSetCalendar = nullptr;
    decltype(&udat_getCalendar) dateCalendar = nullptr;
    decltype(&udat_setLenient) dateSetLenient = nullptr;
    decltype(&udat_format) dateFormat = nullptr;
    decltype(&udat_parse) dateParse = nullptr;

    // The library, opened on the first call (from any thread) and never closed; null when it cannot
    // be opened or lacks an entry.
    static const ICUFormats* shared();
};

}  // namespace korvanta::kit
