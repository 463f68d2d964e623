// StringsFile: the parser of localized string tables ("<table>.strings" files).
//
// The format, UTF-8 text (an optional byte-order mark first):
//     /* a comment */
//     "KEY" = "text";    // a comment to the end of the line
// Keys and texts are quoted; inside quotes \" \\ \n \t \r and \uXXXX (also \UXXXX; a pair of
// escaped UTF-16 surrogates makes one character) are the only escapes. Anything else, an
// unterminated text or comment, ill-formed UTF-8 or a key given twice makes the whole file invalid:
// a broken table yields no entries rather than some of them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "kit/Result.h"

namespace korvanta::kit {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// Pure: any bytes in, a table or an error naming the line out.
Result<StringsTable> parseStringsFile(std::string_view bytes);

}  // namespace korvanta::kit
