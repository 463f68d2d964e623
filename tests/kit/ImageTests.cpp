// Images: decoding PNG and JPEG, refusing what is not, text drawn with fallback faces, one-colour
// redraws, and the bundle-name resolver.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Bundle.h"
#include "kit/Camera.h"
#include "kit/Image.h"
#include "kit/PlantedFifo.h"
#include "kit/TempFolder.h"
#include "kit/TextLayout.h"

using namespace korvanta::kit;

namespace {

// Pixels with any coverage.
int inkedPixels(const Image& image) {
    int n = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y)->a > 0) ++n;
    return n;
}

// The encoder's write callback. It may be called several times for one picture, so each piece goes
// at the end of the vector that the caller passed as context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* p = static_cast<unsigned char*>(data);
    out->insert(out->end(), p, p + size);
}

TEST(ImageTest, TextIsDrawnAtItsMeasuredSizeInItsColour) {
    auto font = Font::system(12);
    auto image = Image::fromText("AB ₹ 100", font, Color::red());
    ASSERT_TRUE(image) << image.error().message;
    Size measured = measureText("AB ₹ 100", font);
    EXPECT_GT(measured.width, 0);
    // A fraction of a pixel needs a whole one: a measured width of 52.3 would take 53 columns.
    EXPECT_EQ(image->pixelWidth(), static_cast<int>(std::ceil(measured.width)));
    EXPECT_EQ(image->pixelHeight(), static_cast<int>(std::ceil(measured.height)));
    EXPECT_GT(inkedPixels(*image), 20);
    EXPECT_EQ(image->source(), Image::Source::text);
    EXPECT_EQ(image->snapshotName(), "text:\"AB ₹ 100\"");
    // A fully covered pixel shows the colour itself.
    bool solidRed = false;
    // Glyph edges are only partly covered, so the search is for one pixel with full alpha, and
    // only there are the red and green values checked.
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if (auto p = image->pixelAt(x, y); p->a == 1 && p->r > 0.99 && p->g < 0.01) solidRed = true;
    EXPECT_TRUE(solidRed);
    // The rupee sign alone draws too: a face that has it stands in for one that lacks it.
    auto rupee = Image::fromText("₹", Font::named("OpenSans", 12).value_or(font), Color::black());
    ASSERT_TRUE(rupee);
    EXPECT_GT(inkedPixels(*rupee), 0);
}

TEST(ImageTest, PngAndJpegDecodeToTheirPixels) {
    // A 4×2 picture: red left half, blue right half.
    std::vector<unsigned char> rgb;
    // Three bytes a pixel: columns 0 and 1 get 255, 0, 0 and columns 2 and 3 get 0, 0, 255. A row
    // is 4 × 3 = 12 bytes, the stride given to the PNG writer below.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            rgb.insert(rgb.end(), {static_cast<unsigned char>(x < 2 ? 255 : 0), 0,
                                   static_cast<unsigned char>(x < 2 ? 0 : 255)});
    std::vector<unsigned char> png, jpeg;
    ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &png, 4, 2, 3, rgb.data(), 12));
    ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &jpeg, 4, 2, 3, rgb.data(), 100));

    auto fromPng = Image::fromData(png);
    ASSERT_TRUE(fromPng) << fromPng.error().message;
    EXPECT_EQ(fromPng->size(), (Size{4, 2}));
    // PNG loses nothing, so the colours must match exactly; the JPEG checks further down allow for
    // its loss and ask only for more than 0.8.
    EXPECT_EQ(*fromPng->pixelAt(0, 0), Color::red());
    EXPECT_EQ(*fromPng->pixelAt(3, 1), Color::blue());

    auto fromJpeg = Image::fromData(jpeg);
    ASSERT_TRUE(fromJpeg) << fromJpeg.error().message;
    EXPECT_EQ(fromJpeg->size(), (Size{4, 2}));
    EXPECT_GT(fromJpeg->pixelAt(0, 0)->r, 0.8);
    EXPECT_GT(fromJpeg->pixelAt(3, 0)->b, 0.8);

    auto path = std::filesystem::temp_directory_path() / "korvanta-image-test.png";
    // The decoded JPEG goes out as PNG, so reading it back must give the very same pixel, whatever
    // the JPEG step did to the colour. The file is removed before the result is asserted, so a
    // failure leaves nothing behind.
    ASSERT_TRUE(fromJpeg->writePNG(path.string()));
    auto reread = Image::fromFile(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread->pixelAt(3, 1), *fromJpeg->pixelAt(3, 1));
    EXPECT_EQ(reread->snapshotName(), "korvanta-image-test.png");
}

// Pictures of the main bundle are read once and shared; one replaced on disk is read afresh.
TEST(ImageTest, BundlePicturesAreSharedUntilTheirFileChanges) {
    auto folder = std::filesystem::temp_directory_path() / "korvanta-image-bundle-test";
    // Clears what an interrupted earlier run may have left in this fixed folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Writes a picture two rows high in a single colour. The bytes are PNG although the name ends
    // in .jpg, so reading it also shows that the content decides the format, not the extension.
    auto writeSolid = [&](int width, unsigned char r, unsigned char b) {
        std::vector<unsigned char> rgb;
        for (int i = 0; i < width * 2; ++i) rgb.insert(rgb.end(), {r, 0, b});
        ASSERT_TRUE(stbi_write_png((folder / "logo.jpg").c_str(), width, 2, 3, rgb.data(), width * 3));
    };
    Bundle::setMainResourcesPath(folder);
    // Built from the bundle's own path, so that the file counts as one of the main bundle's
    // pictures.
    const std::string path = (Bundle::main()->bundlePath() / "logo.jpg").string();

    writeSolid(4, 255, 0);
    auto first = Image::fromFile(path), second = Image::fromFile(path);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);  // the same pixels, shared
    EXPECT_EQ(first->size(), (Size{4, 2}));
    // Decoded and tinted when first read, the tint before its source.
    EXPECT_EQ(*first->withTintColor(Color::blue()).pixelAt(0, 0), Color::blue());
    // Tinting the first image must leave the pixels it shares with the second alone: this one is
    // still red.
    EXPECT_EQ(*second->pixelAt(3, 1), Color::red());

    // Same name, other content. The new width is what shows a fresh read: pixel (4, 1), checked
    // below, does not exist in the old picture, whose last column is 3.
    writeSolid(5, 0, 255);
    auto replaced = Image::fromFile(path);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), (Size{5, 2}));
    EXPECT_EQ(*replaced->pixelAt(4, 1), Color::blue());

    std::filesystem::remove(path);
    // Once the file is gone, the pixels read earlier must not be served in its place.
    EXPECT_FALSE(Image::fromFile(path));
    // The resources path is set for the whole process, so it is put back for the tests that
    // follow.
    Bundle::setMainResourcesPath(std::nullopt);
    std::filesystem::remove_all(folder);
}

TEST(ImageTest, WhatIsNotAPictureIsRefused) {
    std::vector<unsigned char> garbage = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_FALSE(Image::fromData(garbage));
    std::vector<unsigned char> truncatedPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    EXPECT_FALSE(Image::fromData(truncatedPng));
    // A header claiming 100000 × 100000 pixels is refused before anything is allocated.
    std::vector<unsigned char> hugePng = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,
                                          0,    13,  'I',  'H',  'D',  'R',  0,    1,    0x86, 0xA0,
                                          0,    1,   0x86, 0xA0, 8,    6,    0,    0,    0};
    EXPECT_FALSE(Image::fromData(hugePng));
    std::vector<unsigned char> brokenJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
    EXPECT_FALSE(Image::fromData(brokenJpeg));
    EXPECT_FALSE(Image::fromFile("/nonexistent/logo.jpg"));
    // An image without pixels has nothing to write, and writePNG says so by its result.
    EXPECT_FALSE(Image().writePNG("/tmp/never-written.png"));
}

// A file that opens but cannot be read (/proc/self/mem fails its first read with EIO), a folder and a
// FIFO are refused as values, the FIFO without waiting for a writer; the scanner's camera, which
// reads its pictures so, reports the picture it could not use.
TEST(ImageTest, AFileThatCannotBeReadIsRefusedAndNeverAborts) {
    // Declared before the FIFO, so it is destroyed after it, and the folder outlives what was
    // planted in it.
    korvanta::testing::TempFolder folder;
    korvanta::testing::PlantedFifo fifo(folder / "card.png", "\x89PNG");
    ASSERT_TRUE(fifo.planted());
    struct Case {
        std::string path;
        std::string error;
    };
    // The messages tell the two failures apart: the first path opens and then fails to read, the
    // other two are refused at opening. The first entry stops after the colon because the system's
    // reason follows.
    const std::vector<Case> cases = {
        {"/proc/self/mem", "cannot read /proc/self/mem: "},
        {folder.path().string(), "cannot open " + folder.path().string()},
        {(folder / "card.png").string(), "cannot open " + (folder / "card.png").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // On a thread of its own, so that a read waiting on the FIFO fails the test instead of hanging it.
        std::optional<Result<Image>> image;
        // The outer optional stays empty if fromFile throws, while a refusal fills it with a
        // failed Result. The two assertions after this one rely on that difference.
        ASSERT_TRUE(fifo.returnsInTime([&] { image = Image::fromFile(c.path); }));
        ASSERT_TRUE(image) << "it threw";
        ASSERT_FALSE(*image);
        // Searching backwards from position 0 can match only at the start, so this checks a prefix
        // and leaves the rest of the message free.
        EXPECT_EQ(image->error().message.rfind(c.error, 0), 0u) << image->error().message;
    }
    // Checked after all the cases: the FIFO must have been turned down without taking any of its
    // bytes.
    EXPECT_TRUE(fifo.unread());

    Camera::setImageFiles({"/proc/self/mem"});
    auto input = CaptureDeviceInput::make(CaptureDevice::defaultVideoDevice());
    // The camera's picture list is shared by the process. It is emptied before the assertions,
    // since a failed ASSERT leaves the test at once.
    Camera::setImageFiles({});
    ASSERT_FALSE(input);
    EXPECT_NE(input.error().message.find("camera picture /proc/self/mem: cannot read"), std::string::npos)
        << input.error().message;
}

// Without the resources the main bundle is one made for the call alone: the card scanner's camera still
// reads its pictures, each asking whether it lies in that bundle.
TEST(ImageTest, PicturesAreReadWhenNoBundleIsFound) {
    korvanta::testing::TempFolder folder;
    const std::string path = (folder / "card.png").string();
    const std::vector<unsigned char> rgb(4 * 2 * 3, 200);
    ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 2, 3, rgb.data(), 4 * 3));
    const char* saved = std::getenv("KORVANTA_RESOURCES");
    // Copied into a string because setenv may invalidate the pointer that getenv returned. An
    // unset variable is kept apart from an empty one, so that it can be unset again.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    // Nothing creates this folder, so the search for the resources finds none there.
    setenv("KORVANTA_RESOURCES", (folder / "missing").c_str(), 1);

    Camera::setImageFiles({path});
    auto input = CaptureDeviceInput::make(CaptureDevice::defaultVideoDevice());
    Camera::setImageFiles({});
    auto image = Image::fromFile(path);
    // Both reads above needed the changed variable. It is restored before anything is asserted, so
    // a failure cannot pass it on to later tests.
    if (previous)
        setenv("KORVANTA_RESOURCES", previous->c_str(), 1);
    else
        unsetenv("KORVANTA_RESOURCES");

    EXPECT_TRUE(input) << input.error().message;
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->size(), (Size{4, 2}));
}

TEST(ImageTest, TintRedrawsEveryPixelInOneColourKeepingCoverage) {
    auto text = Image::fromText("xm", Font::system(14), Color::black());
    ASSERT_TRUE(text);
    Image tinted = text->withTintColor(Color::systemBlue());
    EXPECT_EQ(tinted.renderingMode(), RenderingMode::alwaysOriginal);
    EXPECT_EQ(tinted.tintColor(), Color::systemBlue());
    for (int y = 0; y < text->pixelHeight(); ++y)
        for (int x = 0; x < text->pixelWidth(); ++x) {
            // Coverage is the source's alpha, and the tint must keep it to within one 8-bit step.
            // Colour is compared only where coverage is full.
            double coverage = text->pixelAt(x, y)->a;
            auto p = *tinted.pixelAt(x, y);
            EXPECT_NEAR(p.a, coverage, 1.0 / 255);
            if (coverage == 1) {
                // The components are written out here, so a change to the value of systemBlue
                // would show.
                EXPECT_EQ(p, Color(0, 122 / 255.0, 1));
            }
        }
}

TEST(ImageTest, TintsOfOnePictureInSeveralColoursKeepEachColourWhenAskedAgain) {
    auto text = Image::fromText("xm", Font::system(40), Color::black());
    ASSERT_TRUE(text);
    // Finds the first fully covered pixel. Both loop conditions test covered, so the search ends
    // there and does not run on into later rows.
    std::optional<std::pair<int, int>> covered;
    for (int y = 0; y < text->pixelHeight() && !covered; ++y)
        for (int x = 0; x < text->pixelWidth() && !covered; ++x)
            if (text->pixelAt(x, y)->a == 1) covered = {x, y};
    ASSERT_TRUE(covered);
    // Differs from red in alpha alone, so tints told apart by red, green and blue only would be
    // mixed up.
    const Color half(1, 0, 0, 0.5);
    // The second round asks for each colour again after the others have been made, when a tint
    // kept from the first round could be handed out for the wrong colour.
    for (int round = 0; round < 2; ++round) {
        for (const Color& colour : {Color::systemBlue(), Color::red(), half}) {
            auto p = *text->withTintColor(colour).pixelAt(covered->first, covered->second);
            // Half alpha has no exact 8-bit value: 127/255 is 0.498 and 128/255 is 0.502, both
            // within the 0.0039 allowed.
            EXPECT_NEAR(p.a, colour.a, 1.0 / 255) << round;
            if (colour.a == 1) {
                EXPECT_NEAR(p.r, colour.r, 1.0 / 255) << round;
                EXPECT_NEAR(p.b, colour.b, 1.0 / 255) << round;
            }
        }
    }
}

TEST(ImageTest, SymbolsAndBundleNamesKeepTheirNames) {
    Image xmark = Image::systemNamed("xmark").withRenderingMode(RenderingMode::alwaysTemplate);
    EXPECT_FALSE(xmark.isEmpty());
    // A symbol is known by name alone: it is not empty, yet it has no pixels to read.
    EXPECT_FALSE(xmark.hasPixels());
    EXPECT_EQ(xmark.snapshotName(), "xmark");
    EXPECT_TRUE(Image().isEmpty());

    EXPECT_FALSE(Image::named("kr_logo"));  // no resolver installed
    // The resolver is shared by the process, hence the check before it that none is installed and
    // the reset straight after its one use, ahead of the assertions.
    Image::setNamedResolver([](const std::string& name) -> std::optional<Image> {
        if (name != "kr_logo") return std::nullopt;
        auto drawn = Image::fromText("K", Font::system(10), Color::black());
        return drawn ? std::optional<Image>(*drawn) : std::nullopt;
    });
    auto logo = Image::named("kr_logo");
    Image::setNamedResolver({});
    ASSERT_TRUE(logo);
    // The resolver drew this from text, so by itself it would report the text source and a name
    // made from "K". Image::named replaces both with the bundle source and the name asked for.
    EXPECT_EQ(logo->source(), Image::Source::bundle);
    EXPECT_EQ(logo->snapshotName(), "kr_logo");
    EXPECT_TRUE(logo->hasPixels());
}

}  // namespace
