// TextLayout: measuring and drawing text with pango, in the registry's faces (and, for characters
// a face lacks, such as "₹" in OpenSans, a fallback face fontconfig picks).
//
// Sizes are in points; one point is one pixel at scale 1, the scale images are drawn at. Thread-safe
// (one lock around pango and fontconfig: fontconfigMutex()), though views only call it from the main
// queue.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kit/AttributedString.h"
#include "kit/Geometry.h"

namespace korvanta::kit {

// The size of the text's layout. `maxWidth` > 0 wraps lines at that width; `maxLines` > 0 keeps at
// most that many lines. Runs without a font use the 17-point system font.
Size measureText(const AttributedString& text, double maxWidth = 0, int maxLines = 0);
Size measureText(std::string_view text, const Font& font);

// Premultiplied 32-bit ARGB pixels in native byte order, rows `stride` bytes apart.
struct RasterTarget {
    unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Draws the text from the top-left corner, wrapped and aligned within `box`'s width.
bool drawText(const AttributedString& text, Size box, const RasterTarget& target);

// Sets text layout up once per process on a background thread: fontconfig's configuration, the
// registered faces, pango's font map and the faces of the first screens' text, so that the first
// text the main thread lays out does not pay for them. `registerFaces` runs on that thread once
// fontconfig is set up, to register the faces the first screens use before the font map is made;
// `textsToWarm` then gives texts to lay out, in the order the screens will need their faces and
// sizes (by default the registered faces at 14 points and the system font's weights, each with
// "₹", which none of the bundled faces has, so the fallback face is found too). Layout asked for
// meanwhile waits for the set-up and at most one text, never longer. Later calls do nothing. Any
// thread.
void warmUpTextLayout(std::function<void()> registerFaces = {},
                      std::function<std::vector<AttributedString>()> textsToWarm = {});

}  // namespace korvanta::kit
