// A check of the texts of a laid-out screen: no shown text lies 0 wide or 0 high, and no two shown
// texts of the front-most screen or sheet run into each other.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/View.h"

namespace korvanta::testing {

namespace textlayout {

struct Text {
    std::string name;  // kind, identifier and text, for the report
    kit::Rect drawn;   // where the text's ink lies, in the root's coordinates, cut to what clips it
};

// The text a label or a titled button shows; none for other views and for empty texts.
inline std::optional<std::string> shownText(const kit::View& view) {
    if (const auto* label = dynamic_cast<const kit::Label*>(&view))
        return label->text().empty() ? std::nullopt : std::optional(label->text());
    if (const auto* button = dynamic_cast<const kit::Button*>(&view)) {
        auto title = button->currentTitle();
        return title && !title->empty() ? title : std::nullopt;
    }
    return std::nullopt;
}

inline kit::Rect intersection(const kit::Rect& a, const kit::Rect& b) {
    const double left = std::max(a.minX(), b.minX()), top = std::max(a.minY(), b.minY());
    const double right = std::min(a.maxX(), b.maxX()), bottom = std::min(a.maxY(), b.maxY());
    return kit::Rect(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

inline bool hasArea(const kit::Rect& r) { return r.width() > 0 && r.height() > 0; }

// The part of `view`'s frame its text takes: a label's text at its width, placed by its alignment
// and centred from top to bottom; a button's title centred.
inline kit::Rect inkOf(const kit::View& view) {
    const kit::Rect f = view.frame();
    kit::Size text{};
    kit::TextAlignment alignment = kit::TextAlignment::center;
    if (const auto* label = dynamic_cast<const kit::Label*>(&view)) {
        text = label->sizeThatFits(kit::Size{f.width(), 0});
        alignment = label->textAlignment();
    } else if (const auto* button = dynamic_cast<const kit::Button*>(&view)) {
        text = button->titleLabel()->intrinsicContentSize();
    }
    const double width = std::min(text.width, f.width()), height = std::min(text.height, f.height());
    double x = f.minX();
    if (alignment == kit::TextAlignment::center)
        x += (f.width() - width) / 2;
    else if (alignment == kit::TextAlignment::right)
        x += f.width() - width;
    return kit::Rect(x, f.minY() + (f.height() - height) / 2, width, height);
}

struct Walk {
    std::vector<std::string> faults;
    std::vector<Text> texts;
    std::vector<size_t> textOrder;     // when each text is drawn
    std::vector<kit::Rect> backdrops;  // views with a background, where they show in the root
    std::vector<size_t> backdropOrder;
    size_t order = 0;
};

// Walks `view`'s shown tree back to front. `origin` is where `view`'s superview's bounds start in
// the root's coordinates and `clip` what of the root shows through the views around it.
inline void walk(const kit::View& view, kit::Point origin, const kit::Rect& clip, Walk& out) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const size_t order = out.order++;
    const kit::Rect f = view.frame();
    const kit::Rect inRoot(origin.x + f.minX(), origin.y + f.minY(), f.width(), f.height());
    if (view.backgroundColor() && view.backgroundColor()->a > 0) {
        out.backdrops.push_back(intersection(inRoot, clip));
        out.backdropOrder.push_back(order);
    }
    if (auto text = shownText(view)) {
        const std::string name = view.kindName() + " #" + view.identifier() + " \"" + *text + "\"";
        if (f.width() <= 0 || f.height() <= 0)
            out.faults.push_back(name + " is " + std::to_string(static_cast<int>(f.width())) + " x " +
                                 std::to_string(static_cast<int>(f.height())));
        const kit::Rect ink = inkOf(view);
        const kit::Rect drawn = intersection(
            kit::Rect(origin.x + ink.minX(), origin.y + ink.minY(), ink.width(), ink.height()), clip);
        if (hasArea(drawn)) {
            out.texts.push_back({name, drawn});
            out.textOrder.push_back(order);
        }
    }
    const bool clips = view.clipsToBounds() || dynamic_cast<const kit::ScrollView*>(&view) != nullptr;
    const kit::Rect inner = clips ? intersection(clip, inRoot) : clip;
    const kit::Point bounds = view.boundsOrigin();
    const kit::Point subOrigin{inRoot.minX() - bounds.x, inRoot.minY() - bounds.y};
    for (const auto& sub : view.subviews()) walk(*sub, subOrigin, inner, out);
}

inline bool contains(const kit::Rect& outer, const kit::Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

}  // namespace textlayout

// What is wrong with the texts of `root`'s laid-out tree, one line each: every shown label or titled
// button with a text that is 0 wide or 0 high, and every pair of shown texts that overlap where the
// customer sees them. A text under a view drawn after it with a background (the next step, a sheet or
// its backdrop) is not seen: only the texts of the front-most screen or sheet are paired. Empty when
// the texts are sound.
inline std::vector<std::string> textLayoutFaults(const kit::View& root) {
    textlayout::Walk walk;
    const kit::Rect all(0, 0, root.frame().width(), root.frame().height());
    textlayout::walk(root, kit::Point{-root.frame().minX(), -root.frame().minY()}, all, walk);
    std::vector<size_t> seen;
    for (size_t i = 0; i < walk.texts.size(); ++i) {
        bool covered = false;
        for (size_t b = 0; b < walk.backdrops.size() && !covered; ++b)
            covered = walk.backdropOrder[b] > walk.textOrder[i] &&
                      textlayout::contains(walk.backdrops[b], walk.texts[i].drawn);
        if (!covered) seen.push_back(i);
    }
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const auto& a = walk.texts[seen[i]];
            const auto& b = walk.texts[seen[j]];
            if (textlayout::hasArea(textlayout::intersection(a.drawn, b.drawn)))
                walk.faults.push_back(a.name + " overlaps " + b.name);
        }
    return walk.faults;
}

}  // namespace korvanta::testing
