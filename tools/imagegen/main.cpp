// korvanta-imagegen: draws every picture of the framework's image folder with cairo and pango.
//
// Usage: korvanta-imagegen <output folder>
//        korvanta-imagegen --card <file.png>
//
// Each picture is written as "<name>.jpg", the name and extension the image lookups ask for. The
// contents are PNG: icons that screens redraw in a tint colour need an alpha channel, and the
// decoders read the format from the bytes, not from the name. Files are written to a temporary
// name and renamed, so builds running side by side never leave a half-written picture.
// With --card it draws instead the front of the demo's test card (a Visa the local gateway prices),
// the picture the demo's camera shows the card scanner.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Draws a fixed set of icons, or one test card, into in-memory cairo surfaces and saves them as
// PNG data. main chooses the output folder and takes Picture entries from pictures() or
// demoCard(); each entry pairs a name and size with a function that draws it. writePicture makes
// the surface, runs that function and puts the finished file in place. The drawing helpers share
// just the cairo context, whose colour, operator and line settings last from one call to the next,
// while a fill or stroke uses up the current path.
struct RGBA {
    double r, g, b, a = 1;
};

// Splits 0xRRGGBB into the 0 to 1 channels cairo expects: 0x13B152 gives 19/255, 177/255 and
// 82/255, about 0.07, 0.69 and 0.32. Bits above the low 24 are ignored, so opacity comes only from
// the second argument.
constexpr RGBA hexColor(unsigned v, double a = 1) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}

constexpr RGBA white = hexColor(0xFFFFFF);
constexpr RGBA ink = hexColor(0x101010);
constexpr RGBA green = hexColor(0x13B152);
constexpr RGBA brand = hexColor(0x1F46BD);
constexpr RGBA grey = hexColor(0x8E8C8C);

void setColor(cairo_t* cr, RGBA c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Adds the outline to the path without painting it. The four corner arcs run clockwise from the
// top right; cairo joins each arc to the next with a straight line, and closing the path supplies
// the top edge. The new sub-path stops a line being drawn from an earlier point to the first arc.
// Keep r at no more than half the shorter side, or the arcs overlap; r = 0 gives square corners.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, RGBA c) {
    roundedRect(cr, x, y, w, h, r);
    setColor(cr, c);
    cairo_fill(cr);
}

// The stroke is centred on the outline, so half of `line` falls outside the given rectangle and
// callers inset for it. The "check-box" picture insets by 6 with a line of 5, so its ink starts
// 3.5 from the edge.
void strokeRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r, double line, RGBA c) {
    roundedRect(cr, x, y, w, h, r);
    setColor(cr, c);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// Without the new sub-path, cairo would join an existing current point to the start of the arc,
// and the fill would take in that extra wedge.
void fillCircle(cairo_t* cr, double cx, double cy, double radius, RGBA c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_fill(cr);
}

void strokeCircle(cairo_t* cr, double cx, double cy, double radius, double line, RGBA c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    setColor(cr, c);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// Strokes the points as one open line, so its corners are joined and only the two ends are capped.
// The round caps reach line/2 beyond the end points, which matters near a picture's edge. The cap
// and join settings stay on the context afterwards.
void polyline(cairo_t* cr, std::vector<std::pair<double, double>> points, double line, RGBA c) {
    cairo_new_path(cr);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            cairo_move_to(cr, points[i].first, points[i].second);
        else
            cairo_line_to(cr, points[i].first, points[i].second);
    }
    setColor(cr, c);
    cairo_set_line_width(cr, line);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The points are fractions of a square of side `size` whose top left is (x, y). At size 64 from
// the origin they are about (11.5, 33.3), (26.9, 47.4) and (52.5, 17.9), so the short arm is drawn
// first and the long one rises to the right.
void tick(cairo_t* cr, double x, double y, double size, double line, RGBA c) {
    polyline(cr,
             {{x + 0.18 * size, y + 0.52 * size},
              {x + 0.42 * size, y + 0.74 * size},
              {x + 0.82 * size, y + 0.28 * size}},
             line, c);
}

// Text centred on (cx, cy), in the sans-serif family at `px` pixels.
void text(cairo_t* cr, const std::string& words, double cx, double cy, double px, RGBA c, bool bold = true,
          bool italic = false) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    // Pango tries the families in order, so the word's width can differ between machines with
    // different fonts installed.
    pango_font_description_set_family(font, "Open Sans,DejaVu Sans,sans-serif");
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units times PANGO_SCALE, so `px` does not depend on the font
    // resolution as a size in points would.
    pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, words.c_str(), -1);
    PangoRectangle ink_rect;
    // The ink extents cover the marks actually drawn, not the line's full height, so a short word
    // such as "VISA" is centred by its visible shape.
    pango_layout_get_pixel_extents(layout, &ink_rect, nullptr);
    // The ink rarely starts at the layout's origin, so its offset is taken off too. For ink at (1,
    // 8) sized 40 by 16 and a centre of (60, 40), the origin is (39, 24) and the ink covers 40 to
    // 80 across and 32 to 48 down.
    cairo_move_to(cr, cx - ink_rect.x - ink_rect.width / 2.0, cy - ink_rect.y - ink_rect.height / 2.0);
    setColor(cr, c);
    pango_cairo_show_layout(cr, layout);
    // The layout keeps its own copy of the font description, so both objects must be released
    // here, each with its own call.
    pango_font_description_free(font);
    g_object_unref(layout);
}

// ---- The pictures ----

using Draw = std::function<void(cairo_t*, double w, double h)>;

// Width and height are in drawing units and are passed to `draw` unchanged; writePicture
// multiplies them by its scale to get pixels. The name carries no extension.
struct Picture {
    std::string name;
    int width;
    int height;
    Draw draw;
};

// A card-shaped brand badge: a rounded card in the brand's colour with its word mark.
Draw cardBadge(RGBA background, const std::string& mark, RGBA markColor, bool italic = false) {
    // Captures by value because the drawing runs after this function has returned, when a
    // reference to `mark` could be dangling. The other functions that return a Draw with
    // parameters do the same.
    return [=](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 2, 2, w - 4, h - 4, 10, background);
        text(cr, mark, w / 2, h / 2, h * 0.32, markColor, true, italic);
    };
}

// The circles' centres are 0.34h apart with a radius of 0.28h, so they overlap: at height 80 the
// radius is 22.4 and the overlap 17.6 wide. The right circle is drawn second at 90% opacity, so a
// little of the left one shows through.
Draw mastercardMark() {
    return [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 2, 2, w - 4, h - 4, 10, hexColor(0x1A1F36));
        fillCircle(cr, w / 2 - h * 0.17, h / 2, h * 0.28, hexColor(0xEB001B));
        fillCircle(cr, w / 2 + h * 0.17, h / 2, h * 0.28, hexColor(0xF79E1B, 0.9));
    };
}

// Uses the same geometry as mastercardMark, so a change of proportions in one should be made in
// both to keep the badges alike.
Draw maestroMark() {
    return [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 2, 2, w - 4, h - 4, 10, hexColor(0x1A1F36));
        fillCircle(cr, w / 2 - h * 0.17, h / 2, h * 0.28, hexColor(0x0099DF));
        fillCircle(cr, w / 2 + h * 0.17, h / 2, h * 0.28, hexColor(0xEB001B, 0.9));
    };
}

// A grey card outline with a question mark: a card whose brand is not known.
Draw unknownCard() {
    return [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, 3, 3, w - 6, h - 6, 10, 3, grey);
        cairo_rectangle(cr, 3, h * 0.28, w - 6, h * 0.14);
        setColor(cr, grey);
        cairo_fill(cr);
        text(cr, "?", w * 0.78, h * 0.68, h * 0.32, grey);
    };
}

// A plain card drawn as an outline shape, for icons that screens tint.
Draw cardShape(const std::string& label) {
    return [=](cairo_t* cr, double w, double h) {
        // The outline fills the middle 60% of the height, which gives a card's wide shape inside a
        // square icon.
        strokeRoundedRect(cr, 4, h * 0.2, w - 8, h * 0.6, 8, 4, ink);
        cairo_rectangle(cr, 4, h * 0.32, w - 8, h * 0.1);
        setColor(cr, ink);
        cairo_fill(cr);
        // An empty label leaves only the outline and the stripe, as "bank-card" uses it.
        if (!label.empty()) text(cr, label, w / 2, h * 0.62, h * 0.14, ink);
    };
}

// Credit and debit cards as one option: a plain card in front of another one.
Draw cardPair() {
    return [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.22, h * 0.14, w * 0.72, h * 0.5, 6, 4, ink);
        // The card behind shows only around the front one, with a gap between them.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // The clear operator erases whatever the shape covers, so the white passed here has no
        // effect. The erased area is 4 larger than the front card on each side; the front outline
        // takes 2 of that, which leaves a transparent gap of 2.
        fillRoundedRect(cr, w * 0.06 - 4, h * 0.34 - 4, w * 0.72 + 8, h * 0.5 + 8, 8, white);
        // The operator stays set on the context, so without this reset the front card would erase
        // instead of draw.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        strokeRoundedRect(cr, w * 0.06, h * 0.34, w * 0.72, h * 0.5, 6, 4, ink);
        cairo_rectangle(cr, w * 0.06, h * 0.46, w * 0.72, h * 0.1);
        setColor(cr, ink);
        cairo_fill(cr);
    };
}

// A card within the four corners of a camera's frame: the scanner that reads a card's number.
Draw cardScan() {
    return [](cairo_t* cr, double w, double h) {
        const double in = w * 0.06, arm = w * 0.2;
        // Each entry is a corner and the directions that lead inwards from it. At 64 by 64 the top
        // right corner is (60.16, 3.84) with directions -1 and 1, so its bracket runs from (60.16,
        // 16.64) through the corner to (47.36, 3.84).
        for (const auto& [x, y, dx, dy] :
             {std::array{in, in, 1.0, 1.0}, std::array{w - in, in, -1.0, 1.0},
              std::array{in, h - in, 1.0, -1.0}, std::array{w - in, h - in, -1.0, -1.0}})
            polyline(cr, {{x, y + dy * arm}, {x, y}, {x + dx * arm, y}}, 4, ink);
        strokeRoundedRect(cr, w * 0.22, h * 0.3, w * 0.56, h * 0.4, 5, 3.5, ink);
        cairo_rectangle(cr, w * 0.22, h * 0.39, w * 0.56, h * 0.08);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.3, h * 0.56, w * 0.22, h * 0.05);
        cairo_fill(cr);
    };
}

// A bank building: a roof, columns and a base.
void bank(cairo_t* cr, double w, double h, RGBA c) {
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.1, h * 0.38);
    cairo_line_to(cr, w * 0.5, h * 0.12);
    cairo_line_to(cr, w * 0.9, h * 0.38);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
    // The columns start at 0.18, 0.36, 0.54 and 0.72 of the width, each 0.09 wide, so the last
    // ends at 0.81, under the roof's 0.1 to 0.9 span. The colour set for the roof still applies to
    // these fills and to the base.
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, w * (0.18 + 0.18 * i), h * 0.44, w * 0.09, h * 0.32);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, w * 0.1, h * 0.8, w * 0.8, h * 0.08);
    cairo_fill(cr);
}

// The corner radius and the letters scale with the height alone. `size` is the letter height as a
// fraction of it, so a longer word needs a smaller value to fit the width.
Draw wordLogo(RGBA background, const std::string& word, RGBA wordColor, double size = 0.34) {
    return [=](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 0, 0, w, h, h * 0.18, background);
        text(cr, word, w / 2, h / 2, h * size, wordColor);
    };
}

// The UPI mark: two arrow heads side by side, green and orange.
void upiArrows(cairo_t* cr, double x, double y, double s) {
    // Draws one right-pointing triangle, 0.45s wide and s high, starting `ox` to the right of x.
    auto head = [&](double ox, RGBA c) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + ox, y);
        cairo_line_to(cr, x + ox + s * 0.45, y + s * 0.5);
        cairo_line_to(cr, x + ox, y + s);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill(cr);
    };
    head(0, hexColor(0x097939));
    // This head starts 0.3s along while the first is 0.45s wide, so it covers part of the first
    // and must be drawn second. The pair is 0.75s wide in total.
    head(s * 0.3, hexColor(0xED752E));
}

// Builds the table of pictures; the drawing functions run later, in writePicture. Each name
// becomes a file name, so names must be unique: a repeated one would replace the earlier picture.
std::vector<Picture> pictures() {
    std::vector<Picture> all;
    auto add = [&](std::string name, int w, int h, Draw draw) {
        all.push_back({std::move(name), w, h, std::move(draw)});
    };

    // Card brands, named by the lower-case brand.
    add("visa", 120, 80, cardBadge(hexColor(0x1A1F71), "VISA", white, true));
    add("mastercard", 120, 80, mastercardMark());
    add("maestro", 120, 80, maestroMark());
    add("amex", 120, 80, cardBadge(hexColor(0x2E77BB), "AMEX", white));
    add("rupay", 120, 80, cardBadge(white, "RuPay", hexColor(0x0F4C81), true));
    add("diners", 120, 80, cardBadge(hexColor(0x004A97), "Diners", white));
    add("discover", 120, 80, cardBadge(hexColor(0xF2F2F2), "DISCOVER", hexColor(0xE55C20)));
    add("jcb", 120, 80, cardBadge(hexColor(0x0E4C96), "JCB", white));
    add("kr_unknown", 120, 80, unknownCard());

    // Ticks and check boxes.
    add("checked", 64, 64, [](cairo_t* cr, double w, double h) {
        fillCircle(cr, w / 2, h / 2, w * 0.46, green);
        tick(cr, w * 0.1, h * 0.1, w * 0.8, w * 0.1, white);
    });
    add("checked-trans", 64, 64, [](cairo_t* cr, double w, double h) {
        tick(cr, 0, 0, w, w * 0.12, green);
        (void)h;
    });
    add("check-box", 64, 64,
        [](cairo_t* cr, double w, double h) { strokeRoundedRect(cr, 6, 6, w - 12, h - 12, 8, 5, ink); });
    add("checkbox-check", 64, 64, [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 4, 4, w - 8, h - 8, 9, ink);
        tick(cr, w * 0.1, h * 0.1, w * 0.8, w * 0.1, white);
    });

    // Logos and badges of the checkout.
    add("kr_logo", 240, 64, [](cairo_t* cr, double w, double h) {
        // At 240 by 64 the square is 48 wide from x = 4, so the letter is centred at 28. The word
        // is centred in what remains to the right of a 64-wide block, at x = 152.
        fillRoundedRect(cr, 4, 8, h - 16, h - 16, 10, brand);
        text(cr, "K", 4 + (h - 16) / 2, h / 2, h * 0.5, white);
        text(cr, "Korvanta", h + (w - h) / 2, h / 2, h * 0.42, brand);
    });
    add("pci_logo", 160, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, 3, 3, w - 6, h - 6, 10, 3, hexColor(0x3A3A3A));
        text(cr, "PCI DSS", w / 2, h * 0.4, h * 0.3, hexColor(0x3A3A3A));
        text(cr, "COMPLIANT", w / 2, h * 0.74, h * 0.17, green);
    });
    add("offer", 64, 64, [](cairo_t* cr, double w, double h) {
        // A price tag with a percent sign.
        cairo_new_path(cr);
        // The path starts at the tag's point, halfway down the left side, and goes clockwise round
        // the square right-hand end.
        cairo_move_to(cr, w * 0.08, h * 0.5);
        cairo_line_to(cr, w * 0.34, h * 0.16);
        cairo_line_to(cr, w * 0.92, h * 0.16);
        cairo_line_to(cr, w * 0.92, h * 0.84);
        cairo_line_to(cr, w * 0.34, h * 0.84);
        cairo_close_path(cr);
        setColor(cr, ink);
        cairo_fill(cr);
        // The tag's hole is cut through to transparency, so the screen's background shows in it.
        // Normal drawing must be restored before the percent sign, which would otherwise be erased
        // from the tag.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        fillCircle(cr, w * 0.3, h * 0.5, w * 0.06, white);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        text(cr, "%", w * 0.64, h * 0.5, h * 0.42, white);
    });
    add("UPI", 96, 64, [](cairo_t* cr, double w, double h) {
        text(cr, "UPI", w * 0.36, h / 2, h * 0.42, hexColor(0x5F6368), true, true);
        upiArrows(cr, w * 0.7, h * 0.28, h * 0.44);
    });
    add("BHIM-powered-by-UPI-logo", 240, 64, [](cairo_t* cr, double w, double h) {
        text(cr, "BHIM", w * 0.2, h / 2, h * 0.42, hexColor(0x0E3A7A), true, true);
        text(cr, "powered by", w * 0.5, h / 2, h * 0.2, hexColor(0x5F6368), false);
        text(cr, "UPI", w * 0.76, h / 2, h * 0.42, hexColor(0x5F6368), true, true);
        upiArrows(cr, w * 0.87, h * 0.3, h * 0.4);
    });
    add("bhim", 64, 64, wordLogo(hexColor(0x0E3A7A), "BHIM", white, 0.3));
    add("paytm-icon", 64, 64, [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 0, 0, w, h, h * 0.18, white);
        // One text call takes one colour, so the two halves of the mark are separate calls placed
        // one above the other.
        text(cr, "pay", w / 2, h * 0.36, h * 0.3, hexColor(0x002E6E));
        text(cr, "tm", w / 2, h * 0.68, h * 0.3, hexColor(0x00BAF2));
    });
    add("HDFC", 64, 64, [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, 0, 0, w, h, 6, hexColor(0x004C8F));
        cairo_rectangle(cr, w * 0.3, h * 0.3, w * 0.4, h * 0.4);
        setColor(cr, white);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.4, h * 0.4, w * 0.2, h * 0.2);
        setColor(cr, hexColor(0xED232A));
        cairo_fill(cr);
    });
    add("B_mnemonic", 64, 64, wordLogo(hexColor(0x0B6E4F), "B", white, 0.56));
    add("NBBL_Logo", 160, 64, [](cairo_t* cr, double w, double h) {
        text(cr, "NBBL", w * 0.42, h / 2, h * 0.44, hexColor(0x0B3D91));
        bank(cr, h * 0.9, h * 0.9, hexColor(0x0B6E4F));
        (void)w;
    });

    // Small glyphs that screens redraw in a tint colour: black shapes on transparency.
    add("bank-card", 64, 64, cardShape(""));
    add("no-image", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, 6, 10, w - 12, h - 20, 6, 4, grey);
        polyline(cr, {{12, h - 16}, {w * 0.4, h * 0.45}, {w * 0.6, h * 0.62}, {w - 12, h - 16}}, 4, grey);
        polyline(cr, {{8, 8}, {w - 8, h - 8}}, 4, grey);
    });
    add("delete", 64, 64, [](cairo_t* cr, double w, double h) {
        // The bin's body starts at 0.3 of the height and the lid ends at 0.26, so a thin clear gap
        // separates them. The handle ends at 0.18, exactly where the lid begins, so those two
        // join.
        cairo_rectangle(cr, w * 0.22, h * 0.3, w * 0.56, h * 0.58);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.14, h * 0.18, w * 0.72, h * 0.08);
        cairo_fill(cr);
        cairo_rectangle(cr, w * 0.38, h * 0.1, w * 0.24, h * 0.08);
        cairo_fill(cr);
    });
    add("emi-calculator", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.18, h * 0.08, w * 0.64, h * 0.84, 6, 4, ink);
        cairo_rectangle(cr, w * 0.28, h * 0.18, w * 0.44, h * 0.16);
        setColor(cr, ink);
        cairo_fill(cr);
        // The key centres are at 0.33, 0.50 and 0.67 across and 0.50, 0.64 and 0.78 down, which
        // keeps them below the display and inside the frame.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                fillCircle(cr, w * (0.33 + 0.17 * col), h * (0.5 + 0.14 * row), w * 0.045, ink);
    });
    add("right_arrow", 64, 64, [](cairo_t* cr, double w, double h) {
        polyline(cr, {{w * 0.36, h * 0.2}, {w * 0.66, h * 0.5}, {w * 0.36, h * 0.8}}, w * 0.1, ink);
    });
    add("down_arrow", 64, 64, [](cairo_t* cr, double w, double h) {
        polyline(cr, {{w * 0.2, h * 0.36}, {w * 0.5, h * 0.66}, {w * 0.8, h * 0.36}}, w * 0.1, ink);
    });
    add("back_btn", 64, 64, [](cairo_t* cr, double w, double h) {
        polyline(cr, {{w * 0.8, h * 0.5}, {w * 0.2, h * 0.5}}, w * 0.09, ink);
        // The head's middle point is the shaft's left end, and the two lines have equal width, so
        // they merge into one arrow without a notch.
        polyline(cr, {{w * 0.44, h * 0.24}, {w * 0.2, h * 0.5}, {w * 0.44, h * 0.76}}, w * 0.09, ink);
    });
    add("user", 64, 64, [](cairo_t* cr, double w, double h) {
        fillCircle(cr, w / 2, h * 0.32, w * 0.18, ink);
        cairo_new_path(cr);
        // With y pointing down, the arc from pi to 2 pi passes over the top, and the fill closes
        // it with a flat base. The shoulders peak at 0.56 of the height and the head ends at 0.50,
        // so the two stay apart.
        cairo_arc(cr, w / 2, h * 0.92, w * 0.36, M_PI, 2 * M_PI);
        setColor(cr, ink);
        cairo_fill(cr);
    });
    add("email", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.1, h * 0.22, w * 0.8, h * 0.56, 4, 4, ink);
        polyline(cr, {{w * 0.12, h * 0.26}, {w * 0.5, h * 0.54}, {w * 0.88, h * 0.26}}, 4, ink);
    });
    add("address", 64, 64, [](cairo_t* cr, double w, double h) {
        // A map pin.
        cairo_new_path(cr);
        // The arc runs from 144 to 396 degrees over the top and leaves the bottom open. The line
        // to 0.92 of the height and the closing line turn that opening into the pin's point.
        cairo_arc(cr, w / 2, h * 0.38, w * 0.26, M_PI * 0.8, M_PI * 2.2);
        cairo_line_to(cr, w / 2, h * 0.92);
        cairo_close_path(cr);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        fillCircle(cr, w / 2, h * 0.38, w * 0.1, white);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    });
    add("pencil", 64, 64, [](cairo_t* cr, double w, double h) {
        polyline(cr, {{w * 0.22, h * 0.78}, {w * 0.74, h * 0.26}}, w * 0.16, ink);
        // A shorter, thinner stroke beyond the lower left end of the body forms the writing tip.
        polyline(cr, {{w * 0.14, h * 0.86}, {w * 0.2, h * 0.8}}, w * 0.08, ink);
    });
    add("whatsapp", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeCircle(cr, w / 2, h / 2, w * 0.36, w * 0.08, ink);
        cairo_new_path(cr);
        // This triangle overlaps the lower left of the ring and turns it into a speech bubble; the
        // handset line is drawn inside afterwards.
        cairo_move_to(cr, w * 0.2, h * 0.9);
        cairo_line_to(cr, w * 0.26, h * 0.7);
        cairo_line_to(cr, w * 0.38, h * 0.8);
        cairo_close_path(cr);
        setColor(cr, ink);
        cairo_fill(cr);
        polyline(cr, {{w * 0.38, h * 0.36}, {w * 0.46, h * 0.56}, {w * 0.64, h * 0.64}}, w * 0.09, ink);
    });
    // The sign-in screens: the OTP screen's phone with a masked code, the account sheet's profile
    // and the mark of its links that open a page.
    add("otp-icon", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.26, h * 0.06, w * 0.48, h * 0.88, 7, 4, ink);
        for (int i = 0; i < 3; ++i) fillCircle(cr, w * (0.38 + 0.12 * i), h * 0.46, w * 0.045, ink);
        fillCircle(cr, w / 2, h * 0.84, w * 0.035, ink);
    });
    add("account", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeCircle(cr, w / 2, h / 2, w * 0.42, w * 0.07, ink);
        fillCircle(cr, w / 2, h * 0.38, w * 0.14, ink);
        cairo_new_path(cr);
        // The shoulders' lower corners lie about 0.40 of the width from the centre, within the
        // ring's stroke of 0.385 to 0.455, so the figure joins the ring rather than floating
        // inside it.
        cairo_arc(cr, w / 2, h * 0.8, w * 0.26, M_PI, 2 * M_PI);
        setColor(cr, ink);
        cairo_fill(cr);
    });
    add("external-link", 64, 64, [](cairo_t* cr, double w, double h) {
        // The box is left open at its upper right, from the middle of the top edge to the middle
        // of the right one, to make room for the arrow.
        polyline(cr,
                 {{w * 0.44, h * 0.2},
                  {w * 0.16, h * 0.2},
                  {w * 0.16, h * 0.84},
                  {w * 0.8, h * 0.84},
                  {w * 0.8, h * 0.56}},
                 w * 0.08, ink);
        polyline(cr, {{w * 0.44, h * 0.56}, {w * 0.84, h * 0.16}}, w * 0.08, ink);
        polyline(cr, {{w * 0.58, h * 0.16}, {w * 0.84, h * 0.16}, {w * 0.84, h * 0.42}}, w * 0.08, ink);
    });

    // The card entry's row that opens the card scanner.
    add("scan_card", 64, 64, cardScan());

    // Icons of the payment-option rows, named by option code.
    add("OPTCRDC|OPTDBCRD", 64, 64, cardPair());
    add("OPTCRDC", 64, 64, cardShape("CC"));
    add("OPTDBCRD", 64, 64, cardShape("DC"));
    add("OPTNBK", 64, 64, [](cairo_t* cr, double w, double h) { bank(cr, w, h, ink); });
    add("OPTNEFT", 64, 64, [](cairo_t* cr, double w, double h) {
        // Given 0.7 of the height, the bank's base ends at 0.88 * 0.7, about 0.62, which leaves
        // the lower part of the picture for the transfer arrow.
        bank(cr, w, h * 0.7, ink);
        polyline(cr, {{w * 0.2, h * 0.86}, {w * 0.8, h * 0.86}}, 4, ink);
        polyline(cr, {{w * 0.68, h * 0.78}, {w * 0.8, h * 0.86}, {w * 0.68, h * 0.94}}, 4, ink);
    });
    add("OPTUPI", 64, 64,
        [](cairo_t* cr, double w, double h) { upiArrows(cr, w * 0.16, h * 0.18, h * 0.64); });
    add("OPTWLT", 64, 64, [](cairo_t* cr, double w, double h) {
        fillRoundedRect(cr, w * 0.08, h * 0.22, w * 0.84, h * 0.6, 8, ink);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        // Cuts the clasp out of the solid wallet. The dot that follows lies inside this opening,
        // so it has to be drawn after the operator is back to normal.
        fillRoundedRect(cr, w * 0.58, h * 0.42, w * 0.28, h * 0.2, 4, white);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        fillCircle(cr, w * 0.68, h * 0.52, w * 0.04, ink);
    });
    add("OPTPL", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeCircle(cr, w / 2, h / 2, w * 0.38, w * 0.08, ink);
        // Both clock hands are one line that bends at the centre, from the top down and then out
        // to the lower right.
        polyline(cr, {{w / 2, h * 0.24}, {w / 2, h / 2}, {w * 0.68, h * 0.62}}, w * 0.08, ink);
    });
    add("OPTEMI", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.12, h * 0.18, w * 0.76, h * 0.7, 6, 4, ink);
        cairo_rectangle(cr, w * 0.12, h * 0.18, w * 0.76, h * 0.16);
        setColor(cr, ink);
        cairo_fill(cr);
        text(cr, "EMI", w / 2, h * 0.62, h * 0.22, ink);
    });
    add("OPTCASHC", 64, 64, cardShape("₹"));
    add("OPTMOBP", 64, 64, [](cairo_t* cr, double w, double h) {
        strokeRoundedRect(cr, w * 0.28, h * 0.08, w * 0.44, h * 0.84, 7, 4, ink);
        fillCircle(cr, w / 2, h * 0.82, w * 0.04, ink);
    });
    add("OPTBQR", 64, 64, [](cairo_t* cr, double w, double h) {
        // Three finder squares and a few modules, the look of a QR code.
        auto finder = [&](double x, double y) {
            // The inset of 2 is half the line width, so the outer edge fills exactly 0.3 of the
            // picture. The inner square of 0.12 has 0.09 on each side, which centres it.
            strokeRoundedRect(cr, x + 2, y + 2, w * 0.3 - 4, h * 0.3 - 4, 1, 4, ink);
            cairo_rectangle(cr, x + w * 0.09, y + h * 0.09, w * 0.12, h * 0.12);
            setColor(cr, ink);
            cairo_fill(cr);
        };
        finder(w * 0.06, h * 0.06);
        finder(w * 0.64, h * 0.06);
        finder(w * 0.06, h * 0.64);
        // Each pair is a column and a row in cells of 0.07 of the picture: {5, 5} is drawn at
        // (22.4, 22.4) with a side of about 4.5 at size 64. The cells were placed by eye to clear
        // the finder squares and hold no readable data.
        const int modules[][2] = {{5, 5}, {6, 7}, {7, 5}, {8, 8}, {5, 8}, {7, 9}, {9, 6}, {8, 4}, {4, 6}};
        setColor(cr, ink);
        for (const auto& m : modules)
            cairo_rectangle(cr, w * 0.07 * m[0], h * 0.07 * m[1], w * 0.07, h * 0.07);
        // All the cells were gathered into one path, so a single fill paints them.
        cairo_fill(cr);
    });
    return all;
}

// The demo's test card, at the ID-1 shape: bank, number, expiry and holder in dark print on a pale
// face, large enough for text recognition to read.
Picture demoCard() {
    return {"card", 856, 540, [](cairo_t* cr, double w, double h) {
                // The white ground covers the whole picture with square corners, so no transparent
                // pixels remain outside the card's rounded edge.
                fillRoundedRect(cr, 0, 0, w, h, 0, white);
                fillRoundedRect(cr, 12, 12, w - 24, h - 24, 28, hexColor(0xEEF2FA));
                strokeRoundedRect(cr, 12, 12, w - 24, h - 24, 28, 3, hexColor(0x9AA6BF));
                text(cr, "KORVANTA TEST BANK", w / 2, 90, 34, ink);
                // The number has the largest print on the card. It passes the Luhn check: the
                // doubled digits add up to 22 and the others to 8, which makes 30.
                text(cr, "4111 1111 1111 1111", w / 2, 250, 58, ink);
                text(cr, "VALID THRU 12/39", w / 2, 350, 34, ink);
                text(cr, "RAHUL SHARMA", w / 2, 430, 34, ink);
            }};
}

// Draws one picture and puts it at `target`, whose folder must already exist. Returns false after
// printing the reason, so the caller can carry on with other pictures.
bool writePicture(const Picture& picture, const fs::path& target, int scale) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width * scale, picture.height * scale);
    cairo_t* cr = cairo_create(surface);
    // Lets the drawing functions work in the picture's own units whatever the scale: a 64 by 64
    // icon at scale 2 is redrawn sharply at 128 by 128 pixels.
    cairo_scale(cr, scale, scale);
    picture.draw(cr, picture.width, picture.height);
    cairo_destroy(cr);

    std::string name = ".";
    // For "visa.jpg" in process 4242 the temporary name is ".visa.jpg.4242". The process id keeps
    // parallel runs apart, and using the target's own folder keeps the rename within one file
    // system, where it replaces an old file in one step.
    name.append(target.filename().string()).append(".").append(std::to_string(getpid()));
    fs::path temporary = target.parent_path() / name;
    cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "korvanta-imagegen: cannot write %s: %s\n", temporary.c_str(),
                     cairo_status_to_string(status));
        return false;
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "korvanta-imagegen: cannot rename to %s: %s\n", target.c_str(),
                     ec.message().c_str());
        // The removal overwrites `ec`, so the rename's message has to be printed first.
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

// Exits with 2 for wrong arguments, 1 when a folder or picture could not be written and 0 when
// everything was.
int main(int argc, char** argv) {
    const bool card = argc == 3 && std::string(argv[1]) == "--card";
    if (argc != 2 && !card) {
        std::fprintf(
            stderr, "usage: korvanta-imagegen <output folder>\n       korvanta-imagegen --card <file.png>\n");
        return 2;
    }
    fs::path folder = card ? fs::path(argv[2]).parent_path() : fs::path(argv[1]);
    // A bare file name such as "card.png" has no parent path, so the current folder stands in for
    // it.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    // A folder that already exists is not an error, so repeated runs can write to the same place.
    fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "korvanta-imagegen: cannot create %s: %s\n", folder.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // The card is drawn at scale 1, so the file is exactly 856 by 540 pixels.
    if (card) return writePicture(demoCard(), argv[2], 1) ? 0 : 1;
    // Each picture is written before `ok` is consulted, so one failure does not skip the rest but
    // still makes the program exit with 1.
    bool ok = true;
    // Drawn at twice the point size, as phone screens show them.
    for (const auto& picture : pictures())
        ok = writePicture(picture, folder / (picture.name + ".jpg"), 2) && ok;
    return ok ? 0 : 1;
}
