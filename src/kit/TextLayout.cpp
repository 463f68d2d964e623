// TextLayout: pango layouts built from attributed strings.
#include "kit/TextLayout.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "kit/MainQueueWaits.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

constexpr double kDefaultFontSize = 17;

// One font map per font-registry generation: a new map reads fontconfig's current configuration,
// so faces registered since the last map was built are found.
// Used with fontconfigMutex() held.
struct PangoState {
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
    unsigned generation = ~0u;

    PangoContext* contextForCurrentFonts() {
        unsigned g = FontRegistry::shared().generation();
        if (context && g == generation) return context;
        useTextConfiguration();
        FontRegistry::shared().applyToFontconfig();
        if (context) g_object_unref(context);
        if (fontMap) g_object_unref(fontMap);
        fontMap = pango_cairo_font_map_new();
        context = pango_font_map_create_context(fontMap);
        // Unhinted metrics keep measurements independent of the pixel grid.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        generation = g;
        return context;
    }
};

PangoState& state() {
    static NoDestructor<PangoState> s;  // the warm-up thread may use it until it is joined at exit
    return *s;
}

// Layout's hold on fontconfigMutex(). A caller that has to wait is counted, so that the warm-up lets
// it in before its next face.
std::atomic<int> gLayoutsWaiting{0};
// When layout last asked for or let go of the lock, in steady-clock ticks. Layout comes in bursts (a
// screen's labels one after another), and the warm-up keeps out of a burst rather than slip in
// between two of its layouts.
std::atomic<int64_t> gLastLayoutTicks{0};

int64_t nowTicks() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

class LayoutLock {
  public:
    LayoutLock() : lock_(fontconfigMutex(), std::try_to_lock) {
        gLastLayoutTicks.store(nowTicks(), std::memory_order_relaxed);
        if (lock_.owns_lock()) return;
        ++gLayoutsWaiting;
        lock_.lock();
        --gLayoutsWaiting;
    }
    ~LayoutLock() { gLastLayoutTicks.store(nowTicks(), std::memory_order_relaxed); }
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;

  private:
    std::unique_lock<std::mutex> lock_;
};

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family().c_str());
    pango_font_description_set_weight(d, static_cast<PangoWeight>(font.cssWeight()));
    pango_font_description_set_style(d, font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, font.size() * PANGO_SCALE);
    return d;
}

guint16 channel(double c) { return static_cast<guint16>(std::lround(std::clamp(c, 0.0, 1.0) * 65535.0)); }

LayoutPtr makeLayout(PangoContext* context, const AttributedString& text, double width, int maxLines) {
    LayoutPtr layout(pango_layout_new(context));
    std::string all = text.string();
    pango_layout_set_text(layout.get(), all.c_str(), static_cast<int>(all.size()));

    PangoFontDescription* base = describe(Font::system(kDefaultFontSize));
    pango_layout_set_font_description(layout.get(), base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    guint start = 0;
    for (const auto& run : text.runs()) {
        guint end = start + static_cast<guint>(run.text.size());
        auto place = [&](PangoAttribute* a) {
            a->start_index = start;
            a->end_index = end;
            pango_attr_list_insert(attrs, a);
        };
        if (run.font) {
            PangoFontDescription* d = describe(*run.font);
            place(pango_attr_font_desc_new(d));
            pango_font_description_free(d);
        }
        if (run.color) {
            place(pango_attr_foreground_new(channel(run.color->r), channel(run.color->g),
                                            channel(run.color->b)));
            place(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(run.color->a))));
        }
        if (run.underline) place(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        start = end;
    }
    pango_layout_set_attributes(layout.get(), attrs);
    pango_attr_list_unref(attrs);

    ParagraphStyle style = text.paragraphStyle().value_or(ParagraphStyle{});
    switch (style.alignment) {
        case TextAlignment::center:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::right:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
            break;
        case TextAlignment::justified:
            pango_layout_set_justify(layout.get(), TRUE);
            break;
        default:
            pango_layout_set_auto_dir(layout.get(), TRUE);
            break;
    }
    pango_layout_set_spacing(layout.get(), static_cast<int>(style.lineSpacing * PANGO_SCALE));
    pango_layout_set_indent(layout.get(),
                            static_cast<int>((style.firstLineHeadIndent - style.headIndent) * PANGO_SCALE));
    if (width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    if (maxLines > 0) {
        pango_layout_set_height(layout.get(), -maxLines);
        pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    }
    return layout;
}

// Sizes measured before, by everything a layout's extents depend on: the font generation, the
// width and line limits, the paragraph style and each run's text, font and underline (colours only
// paint). Screens lay out the same labels again at every show and every pass; a hit spares pango
// and fontconfig's lock. Bounded: emptied when full.
class MeasuredSizes {
  public:
    static std::string keyOf(unsigned generation, const AttributedString& text, double maxWidth,
                             int maxLines) {
        std::string key;
        key.reserve(64);
        auto add = [&key](const auto& value) {
            key.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        add(generation);
        add(std::bit_cast<std::uint64_t>(maxWidth));
        add(maxLines);
        const ParagraphStyle style = text.paragraphStyle().value_or(ParagraphStyle{});
        add(style.alignment);
        for (double value :
             {style.lineSpacing, style.paragraphSpacing, style.headIndent, style.firstLineHeadIndent})
            add(std::bit_cast<std::uint64_t>(value));
        for (const auto& run : text.runs()) {
            add(run.text.size());
            key += run.text;
            add(run.underline);
            add(run.font.has_value());
            if (!run.font) continue;
            add(run.font->family().size());
            key += run.font->family();
            add(run.font->cssWeight());
            add(run.font->italic());
            add(std::bit_cast<std::uint64_t>(run.font->size()));
        }
        return key;
    }

    std::optional<Size> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = sizes_.find(key);
        if (it == sizes_.end()) return std::nullopt;
        return it->second;
    }

    void keep(std::string key, Size size) {
        std::lock_guard lock(mutex_);
        if (sizes_.size() >= kCapacity) sizes_.clear();
        sizes_.insert_or_assign(std::move(key), size);
    }

  private:
    static constexpr size_t kCapacity = 4096;
    std::mutex mutex_;
    std::unordered_map<std::string, Size> sizes_;
};

MeasuredSizes& measuredSizes() {
    static NoDestructor<MeasuredSizes> sizes;  // the warm-up thread may measure until it is joined at exit
    return *sizes;
}

}  // namespace

Size measureText(const AttributedString& text, double maxWidth, int maxLines) {
    auto& sizes = measuredSizes();
    if (auto known =
            sizes.find(MeasuredSizes::keyOf(FontRegistry::shared().generation(), text, maxWidth, maxLines)))
        return *known;
    auto& s = state();
    LayoutLock lock;
    auto layout = makeLayout(s.contextForCurrentFonts(), text, maxWidth, maxLines);
    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double width = static_cast<double>(logical.width) / PANGO_SCALE;
    double height = static_cast<double>(logical.height) / PANGO_SCALE;
    if (maxWidth > 0) width = std::min(width, maxWidth);
    // Kept under the generation the layout was made with, which may be newer than the one asked.
    sizes.keep(MeasuredSizes::keyOf(s.generation, text, maxWidth, maxLines), Size{width, height});
    return Size{width, height};
}

Size measureText(std::string_view text, const Font& font) {
    return measureText(AttributedString(std::string(text), font));
}

void warmUpTextLayout(std::function<void()> registerFaces,
                      std::function<std::vector<AttributedString>()> textsToWarm) {
    // Joined at exit, so no thread is inside the font libraries while the process ends; what it reads
    // is never destroyed.
    struct WarmUp {
        std::thread thread;
        ~WarmUp() {
            if (thread.joinable()) thread.join();
        }
    };
    // HarfBuzz makes its language list, character tables, shaper list and font functions on first use
    // and frees them at exit. Made here first, their frees are registered before the join below, so at
    // exit they run after it, never while the thread still shapes a text.
    static const bool harfBuzzReady = [] {
        (void)hb_language_from_string("en", -1);
        (void)hb_language_get_default();
        (void)hb_unicode_funcs_get_default();
        (void)hb_shape_list_shapers();
        hb_font_t* font = hb_font_create(hb_face_get_empty());
        hb_ot_font_set_funcs(font);
        hb_font_destroy(font);
        return true;
    }();
    (void)harfBuzzReady;
    static WarmUp warmUp{
        std::thread([registerFaces = std::move(registerFaces), textsToWarm = std::move(textsToWarm)] {
            {
                // Taken before anything else, so that a layout asked for on the main thread meanwhile
                // waits for this one set-up instead of loading fontconfig's configuration a second time.
                std::lock_guard lock(fontconfigMutex());
                useTextConfiguration();
                // Registered before the font map is made: a face registered later would make the first
                // layout build a new map and lose what is warmed here. Usually the checkout screen has
                // registered them meanwhile, and this finds them.
                if (registerFaces) registerFaces();
                state().contextForCurrentFonts();
            }
            std::vector<AttributedString> texts;
            if (textsToWarm) {
                texts = textsToWarm();
            } else {
                // Digits, letters and a character OpenSans lacks, so the fallback face is found too.
                std::vector<Font> fonts;
                for (const auto& face : FontRegistry::shared().faces())
                    if (auto font = Font::named(face.postScriptName, 14)) fonts.push_back(*font);
                for (auto weight : {FontWeight::regular, FontWeight::semibold, FontWeight::bold})
                    fonts.push_back(Font::system(kDefaultFontSize, weight));
                for (const auto& font : fonts) texts.emplace_back("\u20B9 0123456789 Aa", font);
            }
            // One text at a time, in the order given, and only while no layout waits and either the
            // main queue waits for work (a reply in flight, say: the main thread lays nothing out
            // until it wakes) or no layout has run in the last 2 ms: the main thread waits for one
            // face's set-up at most, and not again between the labels of one screen.
            using Clock = std::chrono::steady_clock;
            constexpr auto quiet = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(2));
            for (const auto& text : texts) {
                std::unique_lock<std::mutex> lock;
                while (!lock.owns_lock()) {
                    const auto last =
                        Clock::time_point(Clock::duration(gLastLayoutTicks.load(std::memory_order_relaxed)));
                    const auto now = Clock::now();
                    const bool mainWaits = mainQueueIsWaiting();
                    if (gLayoutsWaiting.load() == 0 && (mainWaits || now - last >= quiet) &&
                        (lock = std::unique_lock(fontconfigMutex(), std::try_to_lock)).owns_lock())
                        break;
                    // Sleeps to the earliest moment the burst could be over (a layout running or waiting
                    // now ends no sooner), one wake-up per quiet time instead of polling, or until the
                    // main queue waits for work.
                    const auto until = std::max(last, now) + quiet;
                    if (mainWaits)
                        std::this_thread::sleep_until(until);  // the lock is busy meanwhile
                    else
                        (void)waitForMainQueueToWait(until);
                }
                auto layout = makeLayout(state().contextForCurrentFonts(), text, 0, 0);
                PangoRectangle logical{};
                pango_layout_get_extents(layout.get(), nullptr, &logical);
            }
        })};
}

bool drawText(const AttributedString& text, Size box, const RasterTarget& target) {
    if (!target.data || target.width <= 0 || target.height <= 0) return false;
    auto& s = state();
    LayoutLock lock;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        target.data, CAIRO_FORMAT_ARGB32, target.width, target.height, target.stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = s.contextForCurrentFonts();
    pango_cairo_update_context(cr, context);
    auto layout = makeLayout(context, text, box.width, 0);
    cairo_move_to(cr, 0, 0);
    // Runs without a colour draw in black, as attributed text does by default.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    pango_cairo_show_layout(cr, layout.get());
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace korvanta::kit
