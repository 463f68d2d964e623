// CardPicture: a payment card drawn with cairo and pango at test time, written as a PNG, for the
// scanner to read through the camera's image-file device.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace korvanta::testing {

// A card of 856 by 540 pixels (the ID-1 shape): a pale face with a dark band and the given lines of
// dark text, top to bottom, each `{text, size in points}`. False when the file cannot be written.
struct CardLine {
    std::string text;
    double size;
};

inline bool drawCardPicture(const std::filesystem::path& file, const std::vector<CardLine>& lines) {
    const int width = 856, height = 540;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The card's face, a little inset, with rounded corners and a band across its top.
    const double inset = 12, radius = 28;
    cairo_new_sub_path(cr);
    cairo_arc(cr, width - inset - radius, inset + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, width - inset - radius, height - inset - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, inset + radius, height - inset - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, inset + radius, inset + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.93, 0.95, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.6, 0.65, 0.75);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, inset, 70, width - 2 * inset, 60);
    cairo_set_source_rgb(cr, 0.75, 0.8, 0.9);
    cairo_fill(cr);

    double y = 170;
    for (const auto& line : lines) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
        pango_font_description_set_absolute_size(font, line.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, line.text.c_str(), -1);
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.12);
        cairo_move_to(cr, 60, y);
        pango_cairo_show_layout(cr, layout);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        y += h + 24;
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    bool written = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace korvanta::testing
