// libcurl as the framework builds it (scripts/build-curl). Its names carry a korvanta_ prefix, so
// that a host's own libcurl stays its own; the macros of the first header map the API's names to
// them. Included instead of <curl/curl.h>.
#pragma once

// clang-format off
#include <korvanta_curl_names.h>  // first: the names curl.h declares are the prefixed ones
#include <curl/curl.h>
// clang-format on

// curl.h defines these four again, as macros that check the count of their arguments.
#undef curl_easy_setopt
#undef curl_easy_getinfo
#undef curl_share_setopt
#undef curl_multi_setopt
#define curl_easy_setopt korvanta_curl_easy_setopt
#define curl_easy_getinfo korvanta_curl_easy_getinfo
#define curl_share_setopt korvanta_curl_share_setopt
#define curl_multi_setopt korvanta_curl_multi_setopt

namespace korvanta::kit {

// Readies libcurl for the process, once, before its first use: its memory is overwritten before it is
// freed or moved, so the requests and replies it buffered (a one-time password, a token) do not
// linger in freed memory. Every caller of libcurl calls this first; any thread.
void prepareCurl();

}  // namespace korvanta::kit
