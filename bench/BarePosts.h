// Bare libcurl POSTs: the floor a checkout's start is measured against, shared by the benchmarks
// and the minimal program that makes the same two requests.
#pragma once

#include <cctype>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kit/Curl.h"

namespace korvanta::bench {

// One request as the gateway received it, to be sent again by bare libcurl.
struct RecordedPost {
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

inline nlohmann::json toJSON(const std::vector<RecordedPost>& posts) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : posts) list.push_back({{"path", p.path}, {"headers", p.headers}, {"body", p.body}});
    return list;
}

inline std::vector<RecordedPost> postsFromJSON(const nlohmann::json& list) {
    std::vector<RecordedPost> posts;
    for (const auto& p : list)
        posts.push_back({p.at("path").get<std::string>(),
                         p.at("headers").get<std::vector<std::pair<std::string, std::string>>>(),
                         p.at("body").get<std::string>()});
    return posts;
}

// TLS sessions shared by every bare POST of the process, as kit::URLSession shares them: a
// connection after the first resumes a session instead of a full handshake.
inline CURLSH* bareTLSSessions() {
    static CURLSH* share = [] {
        static std::mutex locks[CURL_LOCK_DATA_LAST];
        CURLSH* s = curl_share_init();
        curl_share_setopt(
            s, CURLSHOPT_LOCKFUNC,
            +[](CURL*, curl_lock_data data, curl_lock_access, void*) { locks[data].lock(); });
        curl_share_setopt(
            s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void*) { locks[data].unlock(); });
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return s;
    }();
    return share;
}

// The process's one libcurl multi handle, as kit::URLSession keeps one for all its transfers:
// libcurl keeps the CA store it read on it, so the CA file is read once per process, not once per
// request as curl_easy_perform's multi handle of its own would. Made after curl_global_init.
inline CURLM* bareTransfers() {
    static CURLM* multi = curl_multi_init();
    return multi;
}

// Runs one transfer to its end on that multi handle, on the calling thread.
inline CURLcode performBare(CURL* h) {
    CURLM* multi = bareTransfers();
    if (!multi || curl_multi_add_handle(multi, h) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
                result = msg->data.result;
                done = true;
            }
        if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, h);
    return result;
}

// A reply as the framework's transfers keep it: the header lines and the body, in memory.
struct BareReply {
    std::vector<std::string> headerLines;
    std::string body;
};

// Sets a handle up to keep its reply in `reply`.
inline void keepReply(CURL* h, BareReply& reply) {
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(
        h, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            static_cast<BareReply*>(out)->body.append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply);
    curl_easy_setopt(
        h, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
            std::string line(data, size * count);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (!line.empty()) static_cast<BareReply*>(out)->headerLines.push_back(std::move(line));
            return size * count;
        });
}

// The posts one after the other, each on a new easy handle and a connection of its own (the
// framework sends a POST on a fresh connection; the gateway closes every connection after its
// reply), on the process's one multi handle, with the TLS settings of kit::URLSession: peer and
// host verified, TLS 1.2 or later, the gateway's CA alone trusted, sessions resumed across
// connections of the process. Each reply's header lines and body are kept. Returns the seconds
// they took, the set-up of libcurl included; throws when a reply is not a 200.
inline double barePosts(const std::string& origin, const std::string& caFile,
                        const std::vector<RecordedPost>& posts) {
    const auto start = std::chrono::steady_clock::now();
    curl_global_init(CURL_GLOBAL_ALL);
    for (const auto& post : posts) {
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_SHARE, bareTLSSessions());
        std::string url = origin + post.path;
        BareReply reply;
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : post.headers) {
            std::string lower = name;
            for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
            if (lower == "host" || lower == "content-length") continue;  // libcurl's own
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        }
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, post.body.c_str());
        keepReply(h, reply);
        const CURLcode result = performBare(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
        if (result != CURLE_OK || status != 200)
            throw std::runtime_error("bare POST to " + url + " failed: " + curl_easy_strerror(result));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace korvanta::bench
