// The key store: items by tag with the store's statuses, kept in a private file that survives a
// reopen and that two stores on one file share; and the strict Base64 its items and card fields use.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ReadFile.h"
#include "kit/Base64.h"
#include "kit/Keychain.h"
#include "kit/PlantedFifo.h"
#include "kit/TempFolder.h"

using namespace korvanta::kit;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The PKCS #1 bytes of a fresh RSA key of `bits`.
Bytes freshRSAKey(unsigned bits) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(bits), &EVP_PKEY_free);
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PublicKey allocates the buffer itself and stores it in der, which
    // is why OPENSSL_free follows once the bytes are copied. A failure returns no positive length
    // and ends as empty Bytes.
    const int length = i2d_PublicKey(key.get(), &der);
    Bytes bytes(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

using korvanta::testing::readFile;

class KeychainTest : public ::testing::Test {
  protected:
    korvanta::testing::TempFolder folder;
    // Initialised from folder, so it must stay declared after it. The two folders in between do
    // not exist yet, which leaves it to the store to make them when a test has not.
    fs::path file = folder / "config/korvanta/keychain.json";
    // Generated once and shared by all tests of the fixture; none of them changes it.
    static inline const Bytes key = freshRSAKey(1024);
};

TEST_F(KeychainTest, StatusesOfAddCopyAndDelete) {
    Keychain keychain(file);
    EXPECT_FALSE(keychain.copyKey("PUBIC-a"));
    EXPECT_EQ(keychain.deleteKey("PUBIC-a"), KeychainStatus::itemNotFound);
    EXPECT_EQ(keychain.addKey({"PUBIC-a", key}), KeychainStatus::success);
    EXPECT_EQ(keychain.addKey({"PUBIC-a", key}), KeychainStatus::duplicateItem);
    EXPECT_EQ(keychain.addKey({"PUBIC-b", bytesOf("not a key")}), KeychainStatus::param);
    // Bytes that are no key, and no bytes at all, are refused with param, and the lookup of
    // PUBIC-b below confirms that nothing was stored.
    EXPECT_EQ(keychain.addKey({"PUBIC-b", {}}), KeychainStatus::param);

    auto found = keychain.copyKey("PUBIC-a");
    ASSERT_TRUE(found);
    // 1024 bits are 128 bytes.
    EXPECT_EQ(found->blockSize(), 128u);
    EXPECT_FALSE(keychain.copyKey("PUBIC-b"));
    EXPECT_FALSE(keychain.copyKey("PUBIC-"));  // whole tags only

    EXPECT_EQ(keychain.deleteKey("PUBIC-a"), KeychainStatus::success);
    EXPECT_FALSE(keychain.copyKey("PUBIC-a"));
    EXPECT_EQ(keychain.deleteKey("PUBIC-a"), KeychainStatus::itemNotFound);
}

TEST_F(KeychainTest, ItemsLiveInAPrivateFileThatStoresOnOneFileShare) {
    Keychain first(file);
    ASSERT_EQ(first.addKey({"PUBIC-a", key}), KeychainStatus::success);

    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: the owner may read and write,
    // nobody else anything. The folder adds the owner's right to enter it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A second store (another process, or a later run) sees the item and adds its own; the first
    // store's next change keeps both.
    Keychain second(file);
    ASSERT_TRUE(second.copyKey("PUBIC-a"));
    EXPECT_EQ(second.addKey({"PUBIC-a", key}), KeychainStatus::duplicateItem);
    EXPECT_EQ(second.addKey({"PUBIC-b", key}), KeychainStatus::success);
    // The first store was opened before PUBIC-b existed, so it has to look at the file again. Its
    // delete must do so too: writing back an older list would lose PUBIC-b.
    EXPECT_TRUE(first.copyKey("PUBIC-b"));
    EXPECT_EQ(first.deleteKey("PUBIC-a"), KeychainStatus::success);
    EXPECT_FALSE(second.copyKey("PUBIC-a"));

    // Reads the file without the store, to pin the layout that later runs depend on.
    const auto stored = nlohmann::json::parse(readFile(file));
    ASSERT_EQ(stored["keys"].size(), 1u);
    EXPECT_EQ(stored["keys"][0]["tag"], "PUBIC-b");
    EXPECT_EQ(stored["keys"][0]["type"], "RSA");
    EXPECT_EQ(stored["keys"][0]["class"], "public");
    EXPECT_EQ(base64Decoded(stored["keys"][0]["data"].get<std::string>()), key);
}

TEST_F(KeychainTest, ACorruptFileHoldsNothingAndIsReplacedByTheNextChange) {
    fs::create_directories(file.parent_path());
    // In turn: JSON cut short, an array at the top, keys that are no list, and a list whose
    // entries are unusable.
    for (const char* corrupt :
         {"{\"keys\": [", "[]", "{\"keys\": {}}",
          "{\"keys\": [{\"tag\": \"PUBIC-a\", \"type\": \"RSA\", \"class\": \"public\", "
          "\"data\": \"not base64\"}, 7]}"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the store looks.
        std::ofstream(file) << corrupt;
        Keychain keychain(file);
        EXPECT_FALSE(keychain.copyKey("PUBIC-a")) << corrupt;
        // Success and not duplicateItem, even for the last text, which does name PUBIC-a: an item
        // that cannot be decoded does not count.
        EXPECT_EQ(keychain.addKey({"PUBIC-a", key}), KeychainStatus::success) << corrupt;
        EXPECT_TRUE(Keychain(file).copyKey("PUBIC-a")) << corrupt;
    }
}

// A FIFO is no file of items: reading it would hang the caller until someone wrote to it.
TEST_F(KeychainTest, AFIFOInPlaceOfTheFileIsNeitherWaitedOnNorReadAndTheNextChangeReplacesIt) {
    fs::create_directories(file.parent_path());
    // What waits in the FIFO is a valid store holding PUBIC-a. Had it been read, the key would be
    // found, so finding nothing means something.
    const json planted = {
        {"keys", {{{"tag", "PUBIC-a"}, {"type", "RSA"}, {"class", "public"}, {"data", base64Encoded(key)}}}}};
    korvanta::testing::PlantedFifo fifo(file, planted.dump());
    ASSERT_TRUE(fifo.planted());
    Keychain keychain(file);
    // Starts as true, so the check fails unless the lookup really ran and found nothing.
    bool found = true;
    ASSERT_TRUE(fifo.returnsInTime([&] { found = keychain.copyKey("PUBIC-a").has_value(); }));
    EXPECT_FALSE(found);
    EXPECT_TRUE(fifo.unread());

    EXPECT_EQ(keychain.addKey({"PUBIC-b", key}), KeychainStatus::success);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(Keychain(file).copyKey("PUBIC-b"));
    // PUBIC-a was only in the FIFO, and the change must not have carried it over.
    EXPECT_FALSE(Keychain(file).copyKey("PUBIC-a"));
}

TEST_F(KeychainTest, AnUnwritableFolderRefusesTheChange) {
    Keychain keychain(folder / "file-not-folder/keychain.json");
    // A plain file where the folder should be makes the change fail even for root, whom permission
    // bits would not stop.
    std::ofstream(folder / "file-not-folder") << "x";
    EXPECT_EQ(keychain.addKey({"PUBIC-a", key}), KeychainStatus::io);
    EXPECT_FALSE(keychain.copyKey("PUBIC-a"));
}

TEST(Base64Test, EncodesAndDecodesTheStandardAlphabetStrictly) {
    // Lengths 0 to 6 go through each padding case twice over. The last text yields the two symbols
    // of the alphabet that are neither letters nor digits.
    for (const std::string text : {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xFB\xFF\xBF"}) {
        const std::string encoded = base64Encoded(bytesOf(text));
        EXPECT_EQ(base64Decoded(encoded), bytesOf(text)) << encoded;
    }
    EXPECT_EQ(base64Encoded(bytesOf("foobar")), "Zm9vYmFy");
    EXPECT_EQ(base64Encoded(bytesOf("\xFB\xFF\xBF")), "+/+/");
    EXPECT_EQ(base64Encoded(bytesOf("fo")), "Zm8=");

    // Besides wrong length, white space, misplaced padding and foreign symbols, this covers unused
    // bits that are not zero. "f" is "Zg==", and "Zh==" would give the same byte with a stray last
    // bit, so it is refused; "Zm9=" fails likewise beside "Zm8=".
    for (const char* rejected : {"Zm8", "Zm8==", "Zm9v\n", " Zm9v", "Zm9v\nYmFy", "Zg=a",
                                 "Z===", "====", "Zm9=YmFy", "Zh==", "Zm9=", "Zm-v", "Zm_v", "Zm9v%2B"}) {
        EXPECT_FALSE(base64Decoded(rejected)) << rejected;
    }
}

}  // namespace
