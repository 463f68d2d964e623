// Tests of the image lookups, the image cache, remote logos and app icons.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ReadFile.h"
#include "Settle.h"
#include "ToolkitFixtures.h"
#include "gateway/Gateway.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "korvanta/Public/KorvantaEnvironment.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;

using testing::readFile;

// Exercises picture lookup by name, the on-disk cache, remote logos and app icons found through a
// search service. The local fixtures write small files into a private bundle and cache folder,
// then compare paths or decoded images. The remote fixture adds a TLS gateway on this machine,
// which serves canned replies and logs requests, so a test can tell a download from a cache hit by
// counting them. Loads finish on the main queue, which a test must pump before it looks at a view.
// The function below builds one such reply.
Reply reply(int status, std::string contentType, std::string body) {
    Reply r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

// Copies a picture of the shipped bundle (drawn at build time) into the test's folders.
class ImageFixture : public testing::BundleFixture {
  protected:
    void SetUp() override {
        // The shipped folder is remembered here, ahead of the base set-up, so that picture() can
        // go on reading real pictures from it after a test has switched lookups to its own
        // resources folder.
        shippedImages_ = kit::Bundle::main()->bundlePath() / "Images";
        BundleFixture::SetUp();
        // The cache folder depends on the temporary directory, so this must come before
        // cacheFolder() is asked for; the cache files then land inside the test's own folder.
        kit::FileManager::setTemporaryDirectory(temporary());
        // Made by a download; the tests' own cache files stand in for downloads.
        std::filesystem::create_directories(KRVUtilities::cacheFolder());
    }
    void TearDown() override {
        kit::FileManager::setTemporaryDirectory(std::nullopt);
        BundleFixture::TearDown();
    }
    std::filesystem::path temporary() const { return folder_ / "tmp"; }
    std::filesystem::path images() const { return resources() / "Images"; }
    std::string picture(const std::string& name) const { return readFile(shippedImages_ / (name + ".jpg")); }
    void addImage(const std::string& file, const std::string& bytes) {
        // The image folder comes into being with the first picture added. Creating it again for
        // later pictures is harmless, as create_directories accepts a folder that exists.
        std::filesystem::create_directories(images());
        std::ofstream(images() / file, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path shippedImages_;
};

TEST(ImageNameTest, EqualsIgnoringCaseTrimsBothSides) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // The cases fix the limits of the comparison: only white space at the ends is dropped, so "vi
    // sa" differs from "visa", while a blank string equals an empty one. "straße" matches
    // "STRASSE" only under full case folding, where one letter becomes two; comparing character by
    // character would fail there.
    for (const Case& c : {Case{" Visa\n", "VISA", true}, Case{"straße", "STRASSE", true},
                          Case{"visa", "vi sa", false}, Case{"", " \t", true}, Case{"upi", "upi2", false}})
        EXPECT_EQ(KRVUtilities::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST_F(ImageFixture, BundleLookupTriesTheNameLowerAndUpperCaseThenTheCache) {
    addImage("lower.jpg", "x");
    addImage("UPPER.jpg", "x");
    addImage("Exact.jpg", "x");
    useResources();
    std::ofstream(KRVUtilities::cacheFile("downloaded")) << "x";

    // Each request reaches one further step of the lookup: "Exact" matches as written, "LOWER"
    // only as lower.jpg, "upper" only as UPPER.jpg, and "downloaded" is in no bundle file, so it
    // comes from the cache.
    EXPECT_EQ(KRVUtilities::imagePath("Exact", "jpg"), (images() / "Exact.jpg").string());
    EXPECT_EQ(KRVUtilities::imagePath("LOWER", "jpg"), (images() / "lower.jpg").string());
    EXPECT_EQ(KRVUtilities::imagePath("upper", "jpg"), (images() / "UPPER.jpg").string());
    EXPECT_EQ(KRVUtilities::imagePath("downloaded", "jpg"), KRVUtilities::cacheFile("downloaded").string());
    EXPECT_EQ(KRVUtilities::imagePath("missing", "jpg"), std::nullopt);
    EXPECT_EQ(KRVUtilities::imagePath("", "jpg"), std::nullopt);
    // Joined to the image folder, this name would lead back to the existing lower.jpg. The lookup
    // must still find nothing, which shows that a name cannot walk through folders.
    EXPECT_EQ(KRVUtilities::imagePath("../Images/lower", "jpg"), std::nullopt);
    // Cache files are named by a digest, so no outside text becomes part of a path.
    EXPECT_EQ(KRVUtilities::cacheFile("downloaded").filename().string(),
              "KorvantaCacheImages-"
              "b7a8a844a613be796bc1892dc480f9d92c50d32a5713a87758e5c5addc4ec814");

    // Without an image folder nothing is found, not even the cache.
    std::filesystem::remove_all(images());
    EXPECT_EQ(KRVUtilities::imagePath("downloaded", "jpg"), std::nullopt);
}

TEST_F(ImageFixture, AScanAnswersAsTheLookupAndSeesDownloadsFromOneScanToTheNext) {
    addImage("lower.jpg", "x");
    addImage("Exact.jpg", "x");
    useResources();
    std::ofstream(KRVUtilities::cacheFile("downloaded")) << "x";
    // A folder sits where a cache file would be, so the comparison below also covers an entry that
    // exists but holds no picture.
    std::filesystem::create_directories(KRVUtilities::cacheFile("a folder"));

    KRVUtilities::ImageScan scan;
    // The expected value is whatever the single lookup answers at that moment, so the scan is held
    // to the same rules for case, cache, empty names and path separators without spelling them out
    // again.
    for (const char* name : {"Exact", "LOWER", "downloaded", "a folder", "missing", "", "../Images/lower"})
        EXPECT_EQ(scan.imagePath(name, "jpg"), KRVUtilities::imagePath(name, "jpg")) << name;

    // A scan lists the cache once; a later download is seen by the next scan, a removed file by none.
    std::ofstream(KRVUtilities::cacheFile("later")) << "x";
    EXPECT_EQ(scan.imagePath("later", "jpg"), std::nullopt);
    EXPECT_EQ(KRVUtilities::ImageScan().imagePath("later", "jpg"), KRVUtilities::cacheFile("later").string());
    std::filesystem::remove(KRVUtilities::cacheFile("downloaded"));
    EXPECT_EQ(scan.imagePath("downloaded", "jpg"), std::nullopt);

    // Without an image folder nothing is found, not even the cache.
    std::filesystem::remove_all(images());
    EXPECT_EQ(KRVUtilities::ImageScan().imagePath("later", "jpg"), std::nullopt);
}

TEST_F(ImageFixture, ImageByNameFallsBackAndNeverFails) {
    addImage("visa.jpg", picture("visa"));
    addImage("broken.jpg", "not a picture");
    addImage("kr_unknown.jpg", picture("kr_unknown"));
    useResources();

    // Unlike equalsIgnoringCase, this lookup drops white space inside the name too: " Vi sa\n"
    // becomes "visa" and finds visa.jpg.
    auto visa = KRVUtilities::image(" Vi sa\n", "kr_unknown", kit::RenderingMode::alwaysTemplate);
    EXPECT_TRUE(visa.hasPixels());
    EXPECT_EQ(visa.renderingMode(), kit::RenderingMode::alwaysTemplate);
    EXPECT_EQ(std::filesystem::path(visa.name()).filename(), "visa.jpg");

    struct Case {
        std::optional<std::string> name, fallback;
        const char* found;  // file name, or "" for the empty image
    };
    // A file that exists but does not decode counts as missing, so "broken" moves on to the
    // fallback just as "nosuchbrand" does. When the fallback is absent, unknown or empty as well,
    // the result is an empty image rather than an error.
    for (const Case& c :
         {Case{"nosuchbrand", "kr_unknown", "kr_unknown.jpg"}, Case{"broken", "kr_unknown", "kr_unknown.jpg"},
          Case{std::nullopt, "kr_unknown", "kr_unknown.jpg"}, Case{"nosuchbrand", std::nullopt, ""},
          Case{"nosuchbrand", "nosuchfallback", ""}, Case{"", "", ""}}) {
        auto image = KRVUtilities::image(c.name, c.fallback);
        EXPECT_EQ(std::filesystem::path(image.name()).filename().string(), c.found)
            << c.name.value_or("(none)");
        EXPECT_EQ(image.isEmpty(), std::string(c.found).empty());
    }
}

TEST_F(ImageFixture, ExistingAndTintedImagesAreNoneOrEmptyWithoutAPicture) {
    addImage("offer.jpg", picture("offer"));
    addImage("broken.jpg", "not a picture");
    useResources();

    auto offer = KRVUtilities::existingImage(" of fer", kit::RenderingMode::alwaysTemplate);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->renderingMode(), kit::RenderingMode::alwaysTemplate);
    EXPECT_FALSE(KRVUtilities::existingImage("broken"));
    EXPECT_FALSE(KRVUtilities::existingImage(""));

    auto tinted = KRVUtilities::tintedImage("offer", kit::Color::white());
    EXPECT_TRUE(tinted.hasPixels());
    EXPECT_EQ(tinted.tintColor(), kit::Color::white());
    // The tint is carried as a property of the image while its rendering mode stays
    // alwaysOriginal; a missing picture, checked below, comes back without a tint.
    EXPECT_EQ(tinted.renderingMode(), kit::RenderingMode::alwaysOriginal);
    auto missing = KRVUtilities::tintedImage("nosuchpicture", kit::Color::white());
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(missing.tintColor(), std::nullopt);
}

// The cache folder goes at the exit of the process that made it, never at the exit of a forked child,
// which inherits what the parent knows of it. In a fresh process (a new run of this test) that has
// no threads, so that its child may exit normally; an exit handler registered first (so run last)
// reports what is left, in that process only, and removes the test's folder.
TEST(ImageCacheExitTest, OnlyTheProcessThatMadeTheCacheFolderRemovesItAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit status 3 means the set-up failed and 4 that the child did not end normally with 0. Both
    // leave through _Exit, which skips the exit handlers, so no report is printed. The closing
    // std::exit(0) does run them, and only then can the expected text appear.
    EXPECT_EXIT(
        {
            static const pid_t parent = ::getpid();
            static std::filesystem::path base;
            static std::filesystem::path cache;
            static const char* afterChild = "not seen";
            std::string pattern = (std::filesystem::temp_directory_path() / "krv-exit-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) std::_Exit(3);
            base = pattern;
            kit::FileManager::setTemporaryDirectory(base);
            cache = KRVUtilities::cacheFolder();
            std::atexit([] {
                // The forked child inherits this handler along with the rest of the process and
                // runs it at its own std::exit(0). Without the check it would delete the base
                // folder, and the cache file in it, before the parent looks.
                if (::getpid() != parent) return;
                // This must be read before remove_all below, which deletes the cache folder with
                // its parent and would make the answer "removed" in every case.
                const bool gone = !std::filesystem::exists(cache);
                // The overload with an error code is used because an exception leaving an exit
                // handler would terminate the process and spoil its exit status.
                std::error_code ec;
                std::filesystem::remove_all(base, ec);
                // The report goes to stderr because that is the stream a death test matches its
                // pattern against.
                std::fprintf(stderr, "after its child's exit: %s; after its own: %s\n", afterChild,
                             gone ? "removed" : "kept");
            });
            if (!KRVUtilities::makeCacheFolder(cache) ||
                !kit::FileManager::writeBytes(KRVUtilities::cacheFile("PhonePe"), std::string_view("jpg"))
                     .ok())
                std::_Exit(3);
            const pid_t child = ::fork();
            if (child == 0) std::exit(0);
            int status = 0;
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
                std::_Exit(4);
            afterChild =
                kit::FileManager::fileExists(KRVUtilities::cacheFile("PhonePe")) ? "kept" : "removed";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "after its child's exit: kept; after its own: removed");
}

// Remote pictures from the local gateway, over loopback TLS.
class RemoteImageTest : public ImageFixture {
  protected:
    void SetUp() override {
        ImageFixture::SetUp();
        ASSERT_TRUE(server.start()) << server.error();
        // Starting from the library's own configuration and changing only the certificate
        // authority file keeps its other settings in force during these tests, while letting the
        // session accept the local gateway.
        auto configuration = KRVUtilities::imageSessionConfiguration();
        configuration.caFile = server.caFile().string();
        KRVUtilities::setImageSession(kit::URLSession::make(configuration));
        server.setDefault("/logo.png", reply(200, "image/png", picture("kr_logo")));
        server.setDefault("/junk.png", reply(200, "image/png", "not a picture"));
        server.setDefault("/gone.png", reply(404, "text/html", "<p>gone</p>"));
        server.setDefault("/drop.png", Reply::dropped());
        // A picture's header followed by more bytes than any logo needs.
        std::string huge = picture("kr_logo");
        // The body ends one byte past the limit. Because it still starts like a real picture, a
        // refusal cannot be put down to an unrecognised header.
        huge.resize(KRVUtilities::maximumImageBytes + 1);
        server.setDefault("/huge.png", reply(200, "image/png", huge));
        server.setDefault("/huge-unsized.png", reply(200, "image/png", huge).trickled(1e9));
    }
    void TearDown() override {
        // The session and the search host are shared by the whole process, so they are reset while
        // the server still runs; a later test must not inherit a session or host tied to this
        // gateway.
        KRVUtilities::setImageSession(nullptr);
        setAppIconSearchHost("");
        server.stop();
        ImageFixture::TearDown();
    }
    // Pumps the main queue until the view shows an image with the given snapshot name.
    static bool waitFor(const std::shared_ptr<kit::ImageView>& view,
                        const std::function<bool(const kit::Image&)>& shown) {
        // The image is tested for presence before it is dereferenced, since a view may have none
        // yet. The result is false when the condition has not come true within hangSeconds, so
        // callers assert on it.
        return kit::MainQueue::shared().runUntil([&] { return view->image() && shown(*view->image()); },
                                                 testing::hangSeconds);
    }
    static bool hasPixels(const kit::Image& image) { return image.hasPixels(); }

    Gateway server;
    kit::Image placeholder = kit::Image::systemNamed("photo");
};

TEST_F(RemoteImageTest, LogoIsDownloadedOncePerCheckoutAndAgainAfterTheCacheIsEmptied) {
    std::string url = server.origin() + "/logo.png";
    auto first = std::make_shared<kit::ImageView>();
    loadImage(first, url, placeholder);
    ASSERT_TRUE(waitFor(first, hasPixels));
    EXPECT_TRUE(kit::FileManager::fileExists(KRVUtilities::cacheFile(url)));

    auto second = std::make_shared<kit::ImageView>();
    loadImage(second, url, placeholder);
    ASSERT_TRUE(waitFor(second, hasPixels));
    // Waiting for the server to settle before counting gives a needless second download time to
    // show up in the log; counting at once could miss it.
    testing::waitUntilSettled(server);
    EXPECT_EQ(server.requests("/logo.png").size(), 1u);
    EXPECT_EQ(second->image()->pixelWidth(), first->image()->pixelWidth());

    // A checkout ends by deleting the cache files, and their folder; the next one downloads again.
    KRVUtilities::clearCache();
    ASSERT_FALSE(kit::FileManager::fileExists(KRVUtilities::cacheFolder()));
    auto third = std::make_shared<kit::ImageView>();
    // No placeholder is given here, so the picture that appears can only come from the new
    // download.
    loadImage(third, url, std::nullopt);
    ASSERT_TRUE(waitFor(third, hasPixels));
    EXPECT_EQ(server.requests("/logo.png").size(), 2u);
    EXPECT_TRUE(kit::FileManager::fileExists(KRVUtilities::cacheFile(url)));
}

TEST_F(RemoteImageTest, FailuresShowThePlaceholderAndNonAddressesChangeNothing) {
    auto isPlaceholder = [&](const kit::Image& image) { return image == placeholder; };
    // The addresses cover an error status, a dropped connection, a body that is no picture, bodies
    // over the size limit, refused schemes and an address without a scheme. All of them must end
    // with the placeholder rather than leave the view empty.
    for (const std::string& url :
         {server.origin() + "/gone.png", server.origin() + "/drop.png", server.origin() + "/junk.png",
          server.origin() + "/huge.png", server.origin() + "/huge-unsized.png",
          // Plain http leaves this machine: refused without a request.
          std::string("http://example.com/logo.png"), std::string("ftp://127.0.0.1/logo.png"),
          std::string("logo.png")}) {
        auto view = std::make_shared<kit::ImageView>();
        loadImage(view, url, placeholder);
        EXPECT_TRUE(waitFor(view, isPlaceholder)) << url;
    }
    // The list leaves out /junk.png and /drop.png: the test makes no claim about cache files for
    // those two.
    for (const char* path : {"/gone.png", "/huge.png", "/huge-unsized.png"})
        EXPECT_FALSE(kit::FileManager::fileExists(KRVUtilities::cacheFile(server.origin() + path))) << path;

    auto kept = std::make_shared<kit::ImageView>(kit::Image::systemNamed("kept"));
    // These strings are empty or hold a space, a non-ASCII host or a broken percent escape. They
    // must leave the view's old image alone, unlike "logo.png" above, which brings up the
    // placeholder.
    for (const char* notAnAddress :
         {"", "https://example.com/my logo.png", "https://exämple.com/a.png", "%zz"})
        loadImage(kept, notAnAddress, placeholder);
    testing::waitUntilSettled(server);
    EXPECT_EQ(kept->image()->name(), "kept");
}

// Logos, app icons and the icon search follow redirects over https, never down to plain http.
TEST_F(RemoteImageTest, PicturesAndTheIconSearchFollowRedirectsButNeverToPlainHttp) {
    // The location may be a bare path or a full address; the cases below use both forms.
    auto moved = [](int status, const std::string& location) {
        Reply hop = reply(status, "text/html", "moved");
        hop.headers = {{"Location", location}};
        return hop;
    };
    // The address keeps the gateway's port and changes the scheme to http, so the redirect built
    // from it tests the refusal of plain http.
    const std::string plain = "http://127.0.0.1:" + std::to_string(server.port());
    server.setDefault("/moved-logo.png", moved(302, "/logo.png"));
    // This makes a chain of two hops: a 301 with a full address to /moved-logo.png, then a 302
    // with a bare path to /logo.png.
    server.setDefault("/twice-moved-logo.png", moved(301, server.origin() + "/moved-logo.png"));
    server.setDefault("/to-http.png", moved(302, plain + "/logo.png"));
    struct Case {
        const char* path;
        bool loads;
    };
    for (const Case& c :
         {Case{"/moved-logo.png", true}, Case{"/twice-moved-logo.png", true}, Case{"/to-http.png", false}}) {
        SCOPED_TRACE(c.path);
        // The log is emptied for each case, so the count of /logo.png requests below belongs to
        // this case alone: one where the picture loads, none where the redirect is refused.
        server.clearRequests();
        auto view = std::make_shared<kit::ImageView>();
        loadImage(view, server.origin() + c.path, placeholder);
        // Any image ends this wait. The view starts without one, and the placeholder is expected
        // only after a failure, so the first image to appear already tells success from refusal.
        ASSERT_TRUE(waitFor(view, [](const kit::Image&) { return true; }));
        EXPECT_EQ(*view->image() != placeholder && view->image()->hasPixels(), c.loads);
        EXPECT_EQ(server.requests("/logo.png").size(), c.loads ? 1u : 0u);
        KRVUtilities::clearCache();
    }

    setAppIconSearchHost("127.0.0.1:" + std::to_string(server.port()));
    // The whole path has two redirects: /search leads by a 307 to /found, whose JSON names
    // /moved-icon.png, and that leads by a 308 to /icon.png. One request each at /found and
    // /icon.png shows that both were followed once.
    server.setDefault("/search", moved(307, "/found"));
    server.setDefault("/found", Reply::json(R"({"results":[{"artworkUrl100":")" + server.origin() +
                                            R"(/moved-icon.png"}]})"));
    server.setDefault("/moved-icon.png", moved(308, "/icon.png"));
    server.setDefault("/icon.png", reply(200, "image/png", picture("bhim")));
    auto icon = std::make_shared<kit::ImageView>();
    loadAppIcon(icon, "Moved", placeholder);
    ASSERT_TRUE(waitFor(icon, hasPixels));
    EXPECT_EQ(server.requests("/found").size(), 1u);
    EXPECT_EQ(server.requests("/icon.png").size(), 1u);
}

TEST_F(RemoteImageTest, AppIconIsSearchedOnEveryCallAndItsPictureCachedByName) {
    auto clears = std::make_shared<kit::ImageView>(kit::Image::systemNamed("old"));
    // No search host is set: no request, and the placeholder (here none) replaces the image.
    loadAppIcon(clears, "GPay", std::nullopt);
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !clears->image(); }, testing::hangSeconds));
    EXPECT_TRUE(server.requests().empty());

    setAppIconSearchHost("127.0.0.1:" + std::to_string(server.port()));
    // Two results are returned, and the first one's picture is the one expected; the second points
    // at another host and must not be used.
    server.setDefault("/search",
                      Reply::json(R"({"results":[{"artworkUrl100":")" + server.origin() +
                                  R"(/icon.png"},{"artworkUrl100":"https://example.com/x.png"}]})"));
    server.setDefault("/icon.png", reply(200, "image/png", picture("bhim")));
    // Both rounds ask the search service, but only the first fetches the picture. The second finds
    // it in the cache under the app's name, hence two searches and one icon request.
    for (int i = 0; i < 2; ++i) {
        auto view = std::make_shared<kit::ImageView>();
        loadAppIcon(view, "Pay & Go+", placeholder);
        ASSERT_TRUE(waitFor(view, hasPixels)) << i;
    }
    auto searches = server.requests("/search");
    ASSERT_EQ(searches.size(), 2u);
    // The name must be escaped as a query value: a bare "&" would end the term after "Pay ", and a
    // bare "+" is commonly read as a space. So "Pay & Go+" becomes Pay%20%26%20Go%2B.
    EXPECT_EQ(searches[0].query, "term=Pay%20%26%20Go%2B&entity=software&country=IN");
    EXPECT_EQ(server.requests("/icon.png").size(), 1u);
    EXPECT_TRUE(kit::FileManager::fileExists(KRVUtilities::cacheFile("Pay & Go+")));
}

TEST_F(RemoteImageTest, AppIconSearchFailuresShowThePlaceholder) {
    setAppIconSearchHost("127.0.0.1:" + std::to_string(server.port()));
    auto isPlaceholder = [&](const kit::Image& image) { return image == placeholder; };
    // The bodies fail at different depths: no results, an address that is a number, results that
    // are not a list, a top level that is not an object, text that is not JSON, and an address
    // over plain http.
    for (const char* reply :
         {R"({"results":[]})", R"({"results":[{"artworkUrl100":5}]})", R"({"results":{}})", "[]", "not json",
          R"({"results":[{"artworkUrl100":"http://example.com/a.png"}]})"}) {
        // Each reply is queued for one search. The same app name can be used throughout because a
        // search is made on every call.
        server.enqueue("/search", Reply::json(reply));
        auto view = std::make_shared<kit::ImageView>();
        loadAppIcon(view, "SomeApp", placeholder);
        EXPECT_TRUE(waitFor(view, isPlaceholder)) << reply;
    }
}

}  // namespace
}  // namespace korvanta
