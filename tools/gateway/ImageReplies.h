// ImageReplies: the pictures a host loads beside the gateway. The gateway's origin stands for the
// image store of merchant logos and its host for the app-store search of UPI app icons:
//
//   GET /ImgStore/Images/NAME   the logo fixtures/ImgStore/Images/NAME (PNG, JPEG); 404 without one
//   GET /search?term=APP&...    {"resultCount": 1, "results": [{"trackName": APP, "artworkUrl100":
//                               ORIGIN + "/AppIcons/FILE"}]} when fixtures/AppIcons holds a picture
//                               named after APP (letter case and blanks aside); else no result
//   GET /AppIcons/FILE          that icon
//
// The search answers the term it was asked, so an app without a picture finds nothing, as it would
// in a real store.
#pragma once

#include <optional>
#include <string_view>

#include "gateway/Scenario.h"

namespace korvanta::gateway {

// The reply for a picture or icon-search request; none for any other path. "{{origin}}" in a body
// stands for the gateway's origin.
std::optional<Reply> answerImageRequest(std::string_view method, std::string_view path,
                                        std::string_view query);

}  // namespace korvanta::gateway
