// KRVUtilities: images of the framework bundle by name, the temporary-folder image cache, and
// remote logos and app-store icons loaded into image views.
//
// Threading: the lookups may run on any thread. loadImage and loadAppIcon are called on the main
// queue and return at once; their downloads and file reads run on the image session's queue, and
// the image view is changed on the main queue only. A pending load holds its image view weakly:
// a view that is gone by then is left alone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/URLSession.h"

namespace korvanta {

class KRVUtilities {
  public:
    // The file of image `named` in the bundle's "Images" folder: "<name>.<type>", else the name
    // lower-cased, else upper-cased, else cachedImagePath(named). Nothing for an empty name.
    static std::optional<std::string> imagePath(std::string_view named, std::string_view ofType);

    // The cache file kept for `named` in the temporary folder, when it exists.
    static std::optional<std::string> cachedImagePath(std::string_view named);

    // The lookups of one pass over many names (the option list's icon scan), each answered as
    // imagePath() answers it, except that the cache folder is listed once, at the pass's first miss
    // in the bundle: a miss then costs no system call. Make one per pass, on one thread; a file
    // that arrives during the pass is seen by the next one.
    class ImageScan {
      public:
        std::optional<std::string> imagePath(std::string_view named, std::string_view ofType);

      private:
        std::optional<std::set<std::string, std::less<>>> cacheFiles_;
        std::filesystem::path cacheFolder_;
    };

    // The cache file for a key (a URL or a name), whether or not it exists: the prefix
    // "KorvantaCacheImages-" and the hex SHA-256 of the key, so no outside text becomes a path,
    // in cacheFolder().
    static std::filesystem::path cacheFile(std::string_view key);
    static constexpr std::string_view cacheFilePrefix = "KorvantaCacheImages-";

    // This process's own folder of cache files inside the temporary folder (mode 0700, made by the
    // first download and again after clearCache()). The user's other processes share the
    // temporary folder but never this folder, so one's clean-up cannot take another's pictures.
    static std::filesystem::path cacheFolder();
    // Removes this process's cache files, then its folder once empty; other processes' stay.
    static void clearCache();
    // Makes `folder` (cacheFolder(), mode 0700) unless it is there, and keeps its path for the
    // removal at exit (removeCacheFolderAtExit()). False when it cannot be made, or the process is
    // exiting.
    static bool makeCacheFolder(const std::filesystem::path& folder);
    // At a normal exit of the process that made it, the cache folder made last goes with its cache
    // files, as at a checkout's tear-down; a forked child leaves its parent's. Registered once, by
    // the first call: a checkout calls it before the transfer thread starts, so that it runs after
    // that thread has stopped.
    static void removeCacheFolderAtExit();

    // The "jpg" image of `named` (trimmed, blanks removed) in the given rendering mode; none when
    // there is no such file or it is no picture. Looked up within `scan` when given.
    static std::optional<kit::Image> existingImage(
        std::string_view named, kit::RenderingMode renderingMode = kit::RenderingMode::automatic,
        ImageScan* scan = nullptr);

    // The existing image of `named`, else of `fallbackNamed`, in the given rendering mode; the empty
    // image when neither is found.
    static kit::Image image(const std::optional<std::string>& named,
                            const std::optional<std::string>& fallbackNamed,
                            kit::RenderingMode renderingMode = kit::RenderingMode::automatic,
                            ImageScan* scan = nullptr);

    // The existing image of `named` drawn in `tint` (kit::Image::withTintColor); the empty image,
    // untinted, when there is none.
    static kit::Image tintedImage(std::string_view named, const kit::Color& tint);

    // Both trimmed of white space and new lines, then equal ignoring case.
    static bool equalsIgnoringCase(std::string_view a, std::string_view b);

    // The host's settings (setImageStoreOrigin, setAppIconSearchHost): the origin merchant logos are
    // loaded from, and the host (optionally with ":port") of the app-store search. Empty while
    // unset: nothing is then requested from them.
    static std::string imageStoreOrigin();
    static std::string appIconSearchHost();

    // The PEM file of the certificate authorities the default image session trusts instead of the
    // system's: the gateway's, which the checkout hands down as it starts, since the image store is
    // the gateway's. Empty, the default: the system's trust store.
    static void setImageCAFile(std::string path);

    // The addresses pictures are loaded from: text made of URL characters only (a "%" starts an
    // escape) that the gateway client would also send to: https, or plain http to this machine.
    static bool isAllowedImageAddress(std::string_view url);

    // Downloads of pictures stop once they pass this size; a logo or icon is far smaller.
    static constexpr size_t maximumImageBytes = size_t{16} * 1024 * 1024;
    // What the image session is made with: the defaults, maximumImageBytes, and redirects followed as
    // gateway requests follow them, each hop to an allowed image address.
    static kit::URLSessionConfiguration imageSessionConfiguration();

    // The session image loads use; one made from imageSessionConfiguration() and the image CA file
    // unless set (tests give one from the same configuration that also trusts the local server's
    // certificate). Null restores the default.
    static void setImageSession(std::shared_ptr<kit::URLSession> session);
    static std::shared_ptr<kit::URLSession> imageSession();

  private:
    // The bundle's part of imagePath(); on a miss, `imagesFolder` gets the bundle's image folder
    // when there is one and the name is not empty (the cache is asked only then).
    static std::optional<std::string> bundleImagePath(std::string_view named, std::string_view ofType,
                                                      std::optional<std::string>* imagesFolder);
};

// Shows the picture at `url` in `imageView`, downloaded once into the cache and read from there
// afterwards. Only https addresses are loaded (http only to the loopback host). An address that is
// not a URL changes nothing; any other failure shows `placeholder`, or changes nothing without one.
void loadImage(const std::shared_ptr<kit::ImageView>& imageView, std::string_view url,
               std::optional<kit::Image> placeholder);

// Looks the app up with the app-store search and shows its icon (cached under the app's name);
// every failure shows `placeholder`, and an absent placeholder clears the image.
void loadAppIcon(const std::shared_ptr<kit::ImageView>& imageView, std::string_view named,
                 std::optional<kit::Image> placeholder);

// Downloads `from` into the file `to`, replacing it. The completion gets the error's text, or none
// on success; it runs on the image session's queue.
void downloadImage(std::string_view from, const std::filesystem::path& to,
                   std::function<void(std::optional<std::string> error)> completion);

}  // namespace korvanta
