// Curl: libcurl's process-wide set-up, with memory functions that overwrite what they let go.
#include "kit/Curl.h"

#include <malloc.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace korvanta::kit {

namespace {

// The whole block, the bytes past what was asked for included (malloc_usable_size works under the
// address sanitizer's allocator too).
void wipingFree(void* block) {
    if (!block) return;
    OPENSSL_cleanse(block, malloc_usable_size(block));
    std::free(block);
}

// A growing block moves by hand, so the old one is overwritten; a shrinking one stays where it is.
void* wipingRealloc(void* block, size_t size) {
    if (!block) return std::malloc(size);
    const size_t held = malloc_usable_size(block);
    if (size <= held) return block;
    void* grown = std::malloc(size);
    if (!grown) return nullptr;
    std::memcpy(grown, block, held);
    wipingFree(block);
    return grown;
}

char* wipingStrdup(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy) std::memcpy(copy, text, size);
    return copy;
}

}  // namespace

void prepareCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init_mem(
            CURL_GLOBAL_ALL, [](size_t size) { return std::malloc(size); }, wipingFree, wipingRealloc,
            wipingStrdup, [](size_t count, size_t size) { return std::calloc(count, size); });
    });
}

}  // namespace korvanta::kit
