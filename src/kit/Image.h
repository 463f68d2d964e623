// Image: real pixels (premultiplied ARGB, decoded from PNG or JPEG or drawn from text), or a named
// system symbol, together with how it was made, its rendering mode and its tint.
//
// Images are values: copies share their immutable pixels. Decoding and drawing may run on any
// thread; the named-image resolver is set and asked on the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "kit/AttributedString.h"
#include "kit/Color.h"
#include "kit/Geometry.h"
#include "kit/Result.h"

namespace korvanta::kit {

// automatic and alwaysOriginal draw the image's own colours; alwaysTemplate draws its shape in the
// tint colour of the view that shows it.
enum class RenderingMode { automatic, alwaysOriginal, alwaysTemplate };

class Image {
  public:
    enum class Source { none, file, data, bundle, system, text };

    // The empty image: no pixels, size zero.
    Image();

    // A picture of the main bundle (made with the framework) is checked by its header and decoded
    // when its pixels are first read; any other file is decoded at once. A path that is no regular
    // file fails ("cannot open PATH"), as does one whose read fails ("cannot read PATH: reason").
    static Result<Image> fromFile(const std::string& path);
    // PNG or JPEG bytes; anything else, or a picture larger than 16384 pixels a side, is refused.
    static Result<Image> fromData(std::span<const unsigned char> bytes);
    // A system symbol such as "xmark". Symbols keep their name but carry no pixels.
    static Image systemNamed(std::string symbolName);
    // Text drawn into an image of `size`, or of the text's measured size (rounded up to whole pixels).
    static Result<Image> fromText(const AttributedString& text, std::optional<Size> size = std::nullopt);
    static Result<Image> fromText(const std::string& text, const Font& font, const Color& color);

    // An image of the app's bundle by name, found by the resolver the bundle code installs; without
    // a resolver nothing is found. The image found keeps `name` as its name.
    using NamedResolver = std::function<std::optional<Image>(const std::string& name)>;
    static std::optional<Image> named(const std::string& name);
    static void setNamedResolver(NamedResolver resolver);

    // No pixels and no symbol.
    bool isEmpty() const;
    bool hasPixels() const { return bitmap_ != nullptr; }
    Size size() const;
    int pixelWidth() const;
    int pixelHeight() const;
    // The colour of one pixel (not premultiplied); nothing outside the picture or without pixels.
    std::optional<Color> pixelAt(int x, int y) const;

    Source source() const { return source_; }
    // The file path, bundle name, symbol name or drawn text; empty for data and the empty image.
    const std::string& name() const { return name_; }

    RenderingMode renderingMode() const { return mode_; }
    Image withRenderingMode(RenderingMode mode) const;
    // The image redrawn in one colour: every pixel takes `color`, keeping its own coverage. The
    // result draws as it is (alwaysOriginal). A symbol keeps the colour as its tint.
    Image withTintColor(const Color& color) const;
    const std::optional<Color>& tintColor() const { return tint_; }

    // How snapshots name it: the symbol or bundle name, a file's name, text:"…", data WxH, or empty.
    std::string snapshotName() const;

    // For looking at the pixels; an image without pixels cannot be written.
    Result<void> writePNG(const std::string& path) const;

    // The same pixels (shared, not compared) and the same description.
    bool operator==(const Image& other) const;

    struct Bitmap;

  private:
    std::shared_ptr<const Bitmap> bitmap_;
    Source source_ = Source::none;
    std::string name_;
    RenderingMode mode_ = RenderingMode::automatic;
    std::optional<Color> tint_;
};

}  // namespace korvanta::kit
