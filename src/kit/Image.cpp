// Image: decoding (PNG through cairo, JPEG through stb), text drawing, one-colour redraws, PNG output.
#include "kit/Image.h"

#include <cairo.h>
#include <stb/stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "kit/Bundle.h"
#include "kit/Describe.h"
#include "kit/FileManager.h"
#include "kit/NoDestructor.h"
#include "kit/TextLayout.h"

namespace korvanta::kit {

// Pixels in cairo's ARGB32 layout: premultiplied, one native-endian 32-bit word per pixel. A
// bundle picture or a tint may be given its pixels on first use (`fill`): a screen lays out with a
// picture's size, and most pictures are never read pixel by pixel.
struct Image::Bitmap {
    int width = 0;
    int height = 0;
    int stride = 0;
    mutable std::vector<unsigned char> data;  // written only while the bitmap is being made
    mutable std::function<void(std::vector<unsigned char>&)> fill;

    static std::shared_ptr<Bitmap> make(int w, int h) {
        auto b = sized(w, h);
        b->data.assign(static_cast<size_t>(b->stride) * static_cast<size_t>(h), 0);
        return b;
    }
    // Pixels made on first use; `fill` gets a zeroed buffer of the bitmap's size.
    static std::shared_ptr<Bitmap> deferred(int w, int h,
                                            std::function<void(std::vector<unsigned char>&)> fill) {
        auto b = sized(w, h);
        b->fill = std::move(fill);
        return b;
    }
    const std::vector<unsigned char>& pixels() const {
        std::call_once(filled_, [this] {
            if (!fill) return;
            data.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
            fill(data);
            fill = nullptr;  // lets go of the encoded bytes or the tint's source
        });
        return data;
    }
    uint32_t& word(int x, int y) {
        return *reinterpret_cast<uint32_t*>(data.data() + static_cast<size_t>(y) * stride +
                                            4 * static_cast<size_t>(x));
    }
    uint32_t word(int x, int y) const {
        uint32_t w;
        std::memcpy(&w, pixels().data() + static_cast<size_t>(y) * stride + 4 * static_cast<size_t>(x), 4);
        return w;
    }

  private:
    static std::shared_ptr<Bitmap> sized(int w, int h) {
        auto b = std::make_shared<Bitmap>();
        b->width = w;
        b->height = h;
        b->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
        return b;
    }
    mutable std::once_flag filled_;
};

namespace {

constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 64LL * 1024 * 1024;
constexpr std::uintmax_t kMaxFileBytes = 64ULL * 1024 * 1024;

bool sizeAllowed(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

uint32_t pack(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

unsigned premultiply(unsigned c, unsigned a) { return (c * a + 127) / 255; }

std::mutex& resolverMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}
Image::NamedResolver& resolver() {
    static NoDestructor<Image::NamedResolver> r;
    return *r;
}

bool isPng(std::span<const unsigned char> b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 8 && std::equal(sig, sig + 8, b.begin());
}
bool isJpeg(std::span<const unsigned char> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct PngReader {
    std::span<const unsigned char> bytes;
    size_t pos = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->bytes.size() - r->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->bytes.data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

Result<std::shared_ptr<Image::Bitmap>> decodePng(std::span<const unsigned char> bytes) {
    // The header's size is checked before cairo allocates anything for it.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return Error("truncated PNG");
    if (!sizeAllowed(bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20)))
        return Error("PNG too large or empty");
    PngReader reader{bytes, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        std::string why = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return Error("cannot decode PNG: " + why);
    }
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    auto format = cairo_image_surface_get_format(s);
    auto bitmap = Image::Bitmap::make(w, h);
    const unsigned char* src = cairo_image_surface_get_data(s);
    int srcStride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t px;
            if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
                std::memcpy(&px, src + static_cast<size_t>(y) * srcStride + 4 * static_cast<size_t>(x), 4);
                if (format == CAIRO_FORMAT_RGB24) px |= 0xFF000000u;
            } else if (format == CAIRO_FORMAT_A8) {
                unsigned a = src[static_cast<size_t>(y) * srcStride + x];
                px = pack(a, 0, 0, 0);
            } else {
                cairo_surface_destroy(s);
                return Error("unsupported PNG pixel format");
            }
            bitmap->word(x, y) = px;
        }
    }
    cairo_surface_destroy(s);
    return bitmap;
}

Result<std::shared_ptr<Image::Bitmap>> decodeJpeg(std::span<const unsigned char> bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Error("JPEG too large");
    int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels))
        return Error(std::string("cannot read JPEG: ") + stbi_failure_reason());
    if (!sizeAllowed(w, h)) return Error("JPEG too large or empty");
    unsigned char* rgba = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4);
    if (!rgba) return Error(std::string("cannot decode JPEG: ") + stbi_failure_reason());
    auto bitmap = Image::Bitmap::make(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = rgba + (static_cast<size_t>(y) * w + x) * 4;
            unsigned a = p[3];
            bitmap->word(x, y) = pack(a, premultiply(p[0], a), premultiply(p[1], a), premultiply(p[2], a));
        }
    }
    stbi_image_free(rgba);
    return bitmap;
}

// The size a PNG or JPEG declares, checked as the decoders check it; nothing is decoded.
Result<std::pair<int, int>> declaredSize(std::span<const unsigned char> bytes) {
    if (isPng(bytes)) {
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
            return Error("truncated PNG");
        const long long w = bigEndian32(bytes.data() + 16), h = bigEndian32(bytes.data() + 20);
        if (!sizeAllowed(w, h)) return Error("PNG too large or empty");
        return std::pair<int, int>(int(w), int(h));
    }
    if (isJpeg(bytes)) {
        if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Error("JPEG too large");
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
            return Error(std::string("cannot read JPEG: ") + stbi_failure_reason());
        if (!sizeAllowed(w, h)) return Error("JPEG too large or empty");
        return std::pair<int, int>(w, h);
    }
    return Error("not a PNG or JPEG image");
}

// A bundle picture whose pixels are decoded when first read. The bundle's files are made with the
// framework, so what their header declares is what they decode to.
Result<std::shared_ptr<Image::Bitmap>> decodeWhenRead(std::vector<unsigned char> bytes) {
    auto size = declaredSize(bytes);
    if (!size) return size.error();
    const int w = size->first, h = size->second;
    auto encoded = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    return Image::Bitmap::deferred(w, h, [encoded, w, h](std::vector<unsigned char>& out) {
        auto decoded = isPng(*encoded) ? decodePng(*encoded) : decodeJpeg(*encoded);
        if (decoded && (*decoded)->width == w && (*decoded)->height == h) out = std::move((*decoded)->data);
    });
}

// The pictures of the main bundle ship with the framework and stay as they are while it runs, yet
// every screen that shows one loads it again; each is read once and decoded when its pixels are
// first read, its pixels shared as copies of an Image share them. A file whose size or time changed
// is read afresh.
class BundlePictures {
  public:
    struct Entry {
        off_t size = 0;
        timespec modified{};
        std::shared_ptr<const Image::Bitmap> bitmap;
    };

    static BundlePictures& shared() {
        static BundlePictures* pictures = new BundlePictures();  // never destroyed: any thread may load
        return *pictures;
    }

    std::shared_ptr<const Image::Bitmap> find(const std::string& path, const struct stat& file) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(path);
        if (it == entries_.end() || !sameFile(it->second, file)) return nullptr;
        return it->second.bitmap;
    }

    void keep(const std::string& path, const struct stat& file, std::shared_ptr<const Image::Bitmap> bitmap) {
        std::lock_guard lock(mutex_);
        entries_[path] = Entry{file.st_size, file.st_mtim, std::move(bitmap)};
    }

    // Whether the folder holding `path` lies in the main bundle, resolved once per folder: resolving
    // a path reads every link along it, and a screen's pictures share a few folders.
    bool insideMainBundle(const std::string& path) {
        const std::filesystem::path given(path);
        const std::string parent = given.parent_path().string();
        {
            std::lock_guard lock(mutex_);
            if (auto known = foldersInside_.find(parent); known != foldersInside_.end()) return known->second;
        }
        std::error_code ec;
        auto folderOfFile = std::filesystem::weakly_canonical(given.parent_path(), ec);
        if (ec) return false;
        // Held while its path is read: with no bundle found, main() gives one that nothing else keeps.
        const auto bundle = Bundle::main();
        const auto& folder = bundle->bundlePath();
        auto [end, unused] =
            std::mismatch(folder.begin(), folder.end(), folderOfFile.begin(), folderOfFile.end());
        const bool inside = end == folder.end() && !folder.empty();
        std::lock_guard lock(mutex_);
        if (foldersInside_.size() < 64) foldersInside_[parent] = inside;
        return inside;
    }

  private:
    static bool sameFile(const Entry& e, const struct stat& file) {
        return e.size == file.st_size && e.modified.tv_sec == file.st_mtim.tv_sec &&
               e.modified.tv_nsec == file.st_mtim.tv_nsec;
    }

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::map<std::string, bool> foldersInside_;
};

// Tinted copies of pictures: the option rows tint the same icons at every show. An entry holds its
// source, so no other picture can take the source's address while the entry stands.
class TintedPictures {
  public:
    using Key = std::pair<const Image::Bitmap*, std::uint32_t>;

    static TintedPictures& shared() {
        static TintedPictures* pictures = new TintedPictures();  // never destroyed: any thread may tint
        return *pictures;
    }

    std::shared_ptr<const Image::Bitmap> find(const Key& key) {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(key);
        return it == entries_.end() ? nullptr : it->second.second;
    }

    void keep(const Key& key, std::shared_ptr<const Image::Bitmap> source,
              std::shared_ptr<const Image::Bitmap> tinted) {
        std::lock_guard lock(mutex_);
        if (entries_.size() >= 256) entries_.clear();  // icons in a few colours; anything more is rare
        entries_[key] = {std::move(source), std::move(tinted)};
    }

  private:
    std::mutex mutex_;
    std::map<Key, std::pair<std::shared_ptr<const Image::Bitmap>, std::shared_ptr<const Image::Bitmap>>>
        entries_;
};

}  // namespace

Image::Image() = default;

Result<Image> Image::fromFile(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return Error("cannot open " + path);
    if (static_cast<std::uintmax_t>(file.st_size) > kMaxFileBytes)
        return Error("image file too large: " + path);
    if (auto bitmap = BundlePictures::shared().find(path, file)) {
        Image image;
        image.bitmap_ = std::move(bitmap);
        image.source_ = Source::file;
        image.name_ = path;
        return image;
    }
    // Not through a stream: a stream buffer's iterator throws on a read error (a device, /proc/self/mem)
    // instead of stopping, and nothing above would catch it.
    auto read = FileManager::readBytes(path);
    if (!read) return read.error();
    std::vector<unsigned char> data = std::move(*read);
    auto& pictures = BundlePictures::shared();
    if (pictures.insideMainBundle(path)) {
        auto bitmap = decodeWhenRead(std::move(data));
        if (!bitmap) return Error(bitmap.error().message + " (" + path + ")");
        pictures.keep(path, file, *bitmap);
        Image image;
        image.bitmap_ = std::move(*bitmap);
        image.source_ = Source::file;
        image.name_ = path;
        return image;
    }
    auto image = fromData(data);
    if (!image) return Error(image.error().message + " (" + path + ")");
    image->source_ = Source::file;
    image->name_ = path;
    return image;
}

Result<Image> Image::fromData(std::span<const unsigned char> bytes) {
    Result<std::shared_ptr<Bitmap>> bitmap = Error("not a PNG or JPEG image");
    if (isPng(bytes))
        bitmap = decodePng(bytes);
    else if (isJpeg(bytes))
        bitmap = decodeJpeg(bytes);
    if (!bitmap) return bitmap.error();
    Image image;
    image.bitmap_ = std::move(*bitmap);
    image.source_ = Source::data;
    return image;
}

Image Image::systemNamed(std::string symbolName) {
    Image image;
    image.source_ = Source::system;
    image.name_ = std::move(symbolName);
    return image;
}

Result<Image> Image::fromText(const AttributedString& text, std::optional<Size> size) {
    Size box = size ? *size : measureText(text);
    int w = static_cast<int>(std::ceil(box.width)), h = static_cast<int>(std::ceil(box.height));
    if (!sizeAllowed(w, h)) return Error("no area to draw the text in");
    auto bitmap = Bitmap::make(w, h);
    if (!drawText(text, box, RasterTarget{bitmap->data.data(), w, h, bitmap->stride}))
        return Error("drawing the text failed");
    Image image;
    image.bitmap_ = std::move(bitmap);
    image.source_ = Source::text;
    image.name_ = text.string();
    return image;
}

Result<Image> Image::fromText(const std::string& text, const Font& font, const Color& color) {
    return fromText(AttributedString(text, font, color));
}

std::optional<Image> Image::named(const std::string& name) {
    NamedResolver r;
    {
        std::lock_guard lock(resolverMutex());
        r = resolver();
    }
    if (!r) return std::nullopt;
    auto found = r(name);
    if (!found) return std::nullopt;
    found->source_ = Source::bundle;
    found->name_ = name;
    return found;
}

void Image::setNamedResolver(NamedResolver r) {
    std::lock_guard lock(resolverMutex());
    resolver() = std::move(r);
}

bool Image::isEmpty() const { return !bitmap_ && source_ != Source::system; }

Size Image::size() const {
    return bitmap_ ? Size{static_cast<double>(bitmap_->width), static_cast<double>(bitmap_->height)} : Size{};
}
int Image::pixelWidth() const { return bitmap_ ? bitmap_->width : 0; }
int Image::pixelHeight() const { return bitmap_ ? bitmap_->height : 0; }

std::optional<Color> Image::pixelAt(int x, int y) const {
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->width || y >= bitmap_->height) return std::nullopt;
    uint32_t px = bitmap_->word(x, y);
    double a = ((px >> 24) & 0xFF) / 255.0;
    auto un = [&](int shift) { return a == 0 ? 0.0 : std::min(1.0, ((px >> shift) & 0xFF) / 255.0 / a); };
    return Color(un(16), un(8), un(0), a);
}

Image Image::withRenderingMode(RenderingMode mode) const {
    Image copy = *this;
    copy.mode_ = mode;
    return copy;
}

Image Image::withTintColor(const Color& color) const {
    Image copy = *this;
    copy.tint_ = color;
    copy.mode_ = RenderingMode::alwaysOriginal;
    if (!bitmap_) return copy;
    auto channel = [](double c) {
        return static_cast<unsigned>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    };
    unsigned tr = channel(color.r), tg = channel(color.g), tb = channel(color.b), ta = channel(color.a);
    const TintedPictures::Key key{bitmap_.get(), pack(ta, tr, tg, tb)};
    if (auto kept = TintedPictures::shared().find(key)) {
        copy.bitmap_ = std::move(kept);
        return copy;
    }
    // Redrawn when its pixels are first read, as its source is decoded.
    auto tinted =
        Bitmap::deferred(bitmap_->width, bitmap_->height, [source = bitmap_, ta, tr, tg, tb](auto& out) {
            for (int y = 0; y < source->height; ++y) {
                for (int x = 0; x < source->width; ++x) {
                    unsigned a = premultiply((source->word(x, y) >> 24) & 0xFF, ta);
                    std::uint32_t px = pack(a, premultiply(tr, a), premultiply(tg, a), premultiply(tb, a));
                    std::memcpy(
                        out.data() + static_cast<size_t>(y) * source->stride + 4 * static_cast<size_t>(x),
                        &px, 4);
                }
            }
        });
    // Icons only: a large picture is not held on for a later tint.
    if (bitmap_->width * bitmap_->height <= 256 * 256) TintedPictures::shared().keep(key, bitmap_, tinted);
    copy.bitmap_ = std::move(tinted);
    return copy;
}

std::string Image::snapshotName() const {
    switch (source_) {
        case Source::system:
        case Source::bundle:
            return name_;
        case Source::file:
            return std::filesystem::path(name_).filename().string();
        case Source::text:
            return "text:" + quotedText(name_);
        case Source::data:
            return "data:" + std::to_string(pixelWidth()) + "x" + std::to_string(pixelHeight());
        case Source::none:
            return "empty";
    }
    return "empty";
}

Result<void> Image::writePNG(const std::string& path) const {
    if (!bitmap_) return Error("the image has no pixels");
    // cairo wants a mutable buffer; write from a copy so the shared pixels stay untouched.
    std::vector<unsigned char> copy = bitmap_->pixels();
    cairo_surface_t* s = cairo_image_surface_create_for_data(copy.data(), CAIRO_FORMAT_ARGB32, bitmap_->width,
                                                             bitmap_->height, bitmap_->stride);
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS)
        return Error("cannot write " + path + ": " + cairo_status_to_string(status));
    return {};
}

bool Image::operator==(const Image& other) const {
    return bitmap_ == other.bitmap_ && source_ == other.source_ && name_ == other.name_ &&
           mode_ == other.mode_ && tint_ == other.tint_;
}

}  // namespace korvanta::kit
