// The card key pair the gateway program keeps between its starts: written once, in a folder of the
// user alone, and taken again by every later start; what is no usable pair is replaced.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "ReadFile.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "gateway/KeptCardKey.h"
#include "kit/TempFolder.h"

using korvanta::gateway::Gateway;
using korvanta::gateway::useKeptCardKey;
using korvanta::testing::readFile;
using korvanta::testing::TempFolder;

namespace {

unsigned permissions(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string privatePEM(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(size));
}

TEST(KeptCardKeyTest, TheFirstStartWritesThePairAndEveryLaterStartTakesIt) {
    TempFolder folder;
    const auto file = folder / "config/korvanta-gateway/card-key-pair.pem";
    Gateway first;
    std::string error;
    ASSERT_TRUE(useKeptCardKey(first, file, error)) << error;
    const std::string publicKey = first.cardPublicKeyPEM();
    ASSERT_FALSE(publicKey.empty());
    const std::string kept = readFile(file);
    EXPECT_TRUE(kept.starts_with("-----BEGIN PRIVATE KEY-----")) << kept.substr(0, 40);
    EXPECT_EQ(permissions(file), 0600u);
    EXPECT_EQ(permissions(file.parent_path()), 0700u);

    for (int start = 0; start < 2; ++start) {
        Gateway later;
        ASSERT_TRUE(useKeptCardKey(later, file, error)) << error;
        EXPECT_EQ(later.cardPublicKeyPEM(), publicKey);
    }
    EXPECT_EQ(readFile(file), kept);
    // Nothing but the pair and its lock file is left in its folder (no temporary file).
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"card-key-pair.pem", "card-key-pair.lock"}));
}

// Two starts at once: one that finds no pair waits while another holds the lock and keeps its pair,
// then takes that pair instead of putting its own in its place.
TEST(KeptCardKeyTest, AStartWaitsForOneUnderWayAndTakesThePairItKept) {
    TempFolder folder;
    const auto file = folder / "korvanta-gateway/card-key-pair.pem";
    std::filesystem::create_directory(file.parent_path());
    const auto lockFile = korvanta::gateway::keptCardKeyLockFile(file);
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The start opens the lock file on its way to the lock, or ends having passed it by.
    const int opened = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(opened, lockFile.c_str(), IN_OPEN), 0);
    const int ended = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(ended, 0);

    Gateway waiting;
    std::string error;
    bool kept = false;
    std::thread start([&] {
        kept = useKeptCardKey(waiting, file, error);
        const uint64_t one = 1;
        EXPECT_EQ(::write(ended, &one, sizeof one), ssize_t(sizeof one));
    });
    pollfd either[] = {{opened, POLLIN, 0}, {ended, POLLIN, 0}};
    EXPECT_EQ(::poll(either, 2, int(std::chrono::milliseconds(korvanta::testing::hangBound).count())), 1);
    // The start under way keeps its pair while it holds the lock.
    Gateway first;
    std::ofstream(file) << first.cardKeyPairPEM();
    const std::string keptPair = readFile(file);
    ::close(held);
    start.join();
    ::close(opened);
    ::close(ended);

    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(waiting.cardPublicKeyPEM(), first.cardPublicKeyPEM());
    EXPECT_EQ(readFile(file), keptPair);
}

// What stands in the pair's place and is no pair the pages can use is replaced by the gateway's own,
// which the next start takes; a place that cannot be written leaves the gateway its own key.
TEST(KeptCardKeyTest, WhatIsNoUsablePairIsReplacedAndAnUnwritablePlaceLeavesTheGatewaysOwnKey) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> large(EVP_RSA_gen(2048), &EVP_PKEY_free);
    ASSERT_TRUE(large);
    Gateway other;
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path& file)> put;
        bool kept;
    } cases[] = {
        {"an empty file", [](const auto& file) { std::ofstream{file}; }, true},
        {"no PEM", [](const auto& file) { std::ofstream(file) << "not a key\n"; }, true},
        {"a public key", [&](const auto& file) { std::ofstream(file) << other.cardPublicKeyPEM(); }, true},
        {"a key of 2048 bits", [&](const auto& file) { std::ofstream(file) << privatePEM(large.get()); },
         true},
        {"a cut pair",
         [&](const auto& file) { std::ofstream(file) << other.cardKeyPairPEM().substr(0, 400); }, true},
        {"a folder in its place", [](const auto& file) { std::filesystem::create_directory(file); }, false},
        {"a file in its folder's place",
         [](const auto& file) {
             std::filesystem::remove(file.parent_path());
             std::ofstream(file.parent_path()) << "x";
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto file = folder / "korvanta-gateway/card-key-pair.pem";
        std::filesystem::create_directory(file.parent_path());
        c.put(file);
        Gateway gateway;
        std::string error;
        EXPECT_EQ(useKeptCardKey(gateway, file, error), c.kept) << error;
        ASSERT_FALSE(gateway.cardPublicKeyPEM().empty());
        EXPECT_NE(gateway.cardPublicKeyPEM(), other.cardPublicKeyPEM());
        if (c.kept) {
            Gateway next;
            ASSERT_TRUE(useKeptCardKey(next, file, error)) << error;
            EXPECT_EQ(next.cardPublicKeyPEM(), gateway.cardPublicKeyPEM());
        } else {
            EXPECT_NE(error.find(file.parent_path().string()), std::string::npos) << error;
        }
    }
}

}  // namespace
