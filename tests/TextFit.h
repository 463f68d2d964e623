// TextFit: whether the texts of laid-out views read whole and apart, as a customer would read them.
// One measure for single labels (showsWholeText) and for a whole screen (textFaults).
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionViewCell.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/TableViewCell.h"
#include "kit/TextLayout.h"
#include "kit/View.h"

namespace korvanta::testing {

namespace textfit {

// Half a point of rounding allowed in every comparison.
inline constexpr double slack = 0.5;

// The label's whole text, measured in its font at `width`, fits under its line limit and in
// `height`. Compared by height, not by lines: a mixed-script text can take a taller line and still
// be whole.
inline bool fitsWhole(const kit::Label& label, double width, double height) {
    const kit::Size all =
        kit::measureText(label.attributedText().withDefaults(label.font(), label.textColor()), width, 0);
    const kit::Size shown = label.sizeThatFits(kit::Size{width, 0});
    return all.height <= shown.height + slack && all.height <= height + slack;
}

}  // namespace textfit

// The text measured in the label's font at the label's width needs no more height than its line limit
// gives and than its frame has.
inline bool showsWholeText(const kit::Label& label) {
    return textfit::fitsWhole(label, label.frame().width(), label.frame().height());
}

// Whether the button's current title fits in its frame: its width under a one-line title, its
// height at the frame's width under a multi-line one.
inline bool showsWholeTitle(const kit::Button& button) {
    return textfit::fitsWhole(*button.titleLabel(), button.frame().width(), button.frame().height());
}

inline bool overlap(const kit::Rect& a, const kit::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

inline std::string frameText(const kit::Rect& r) {
    std::ostringstream out;
    out << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
    return out.str();
}

// One fault of a shown text: the view ("Label #id"), its text and what is wrong, as
// "Label #id "text" is cut short ...".
struct TextFault {
    std::string view;
    std::string text;
    std::string problem;
    std::string line() const { return view + " \"" + text + "\" " + problem; }
};

namespace textfit {

struct Text {
    std::string view;  // kind and identifier
    std::string text;
    kit::Rect drawn;  // where the text's ink lies, in the root's coordinates, cut to what clips it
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

inline bool contains(const kit::Rect& outer, const kit::Rect& inner) {
    return outer.minX() <= inner.minX() + slack && outer.minY() <= inner.minY() + slack &&
           outer.maxX() + slack >= inner.maxX() && outer.maxY() + slack >= inner.maxY();
}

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
        text = button->titleLabel()->sizeThatFits(kit::Size{f.width(), 0});
    }
    const double width = std::min(text.width, f.width()), height = std::min(text.height, f.height());
    double x = f.minX();
    if (alignment == kit::TextAlignment::center)
        x += (f.width() - width) / 2;
    else if (alignment == kit::TextAlignment::right)
        x += f.width() - width;
    return kit::Rect(x, f.minY() + (f.height() - height) / 2, width, height);
}

inline std::string pointText(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

// Whether the text fits in the frame it has; what it would need when it does not.
inline std::optional<std::string> cutShort(const kit::View& view) {
    const kit::Label* label = dynamic_cast<const kit::Label*>(&view);
    if (const auto* button = dynamic_cast<const kit::Button*>(&view)) label = button->titleLabel().get();
    if (!label) return std::nullopt;
    const kit::Rect f = view.frame();
    if (fitsWhole(*label, f.width(), f.height())) return std::nullopt;
    const kit::Size wrapped = kit::measureText(
        label->attributedText().withDefaults(label->font(), label->textColor()), f.width(), 0);
    const kit::Size line =
        kit::measureText(label->attributedText().withDefaults(label->font(), label->textColor()));
    return "is cut short: " + pointText(line.width) + " wide on one line, " + pointText(wrapped.height) +
           " high at its width, in " + pointText(f.width()) + " x " + pointText(f.height()) + " (" +
           (label->numberOfLines() == 0 ? std::string("any number of")
                                        : std::to_string(label->numberOfLines())) +
           " lines)";
}

struct Walk {
    std::vector<TextFault> faults;
    std::vector<Text> texts;
    std::vector<size_t> textOrder;     // when each text is drawn
    std::vector<kit::Rect> backdrops;  // views with a background, where they show in the root
    std::vector<size_t> backdropOrder;
    std::vector<std::vector<TextFault>> textFaults;  // each text's own faults, kept while it is seen
    size_t order = 0;
    double screenWidth = 0;
};

// Walks `view`'s shown tree back to front. `origin` is where `view`'s superview's bounds start in
// the root's coordinates, `clip` what of the root shows through the views around it and `row` the
// frame of the table or collection row around it in the root, if any.
inline void walk(const kit::View& view, kit::Point origin, const kit::Rect& clip,
                 const std::optional<kit::Rect>& row, Walk& out) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const size_t order = out.order++;
    const kit::Rect f = view.frame();
    const kit::Rect inRoot(origin.x + f.minX(), origin.y + f.minY(), f.width(), f.height());
    if (view.backgroundColor() && view.backgroundColor()->a > 0) {
        out.backdrops.push_back(intersection(inRoot, clip));
        out.backdropOrder.push_back(order);
    }
    if (auto text = shownText(view)) {
        const std::string name = view.kindName() + " #" + view.identifier();
        std::vector<TextFault> faults;
        if (f.width() <= 0 || f.height() <= 0) {
            faults.push_back({name, *text, "is " + pointText(f.width()) + " x " + pointText(f.height())});
        } else if (auto cut = cutShort(view)) {
            faults.push_back({name, *text, *cut});
        }
        const kit::Rect ink = inkOf(view);
        const kit::Rect inkInRoot(origin.x + ink.minX(), origin.y + ink.minY(), ink.width(), ink.height());
        if (hasArea(inkInRoot)) {
            if (row && !contains(*row, inkInRoot))
                faults.push_back(
                    {name, *text, "runs past its row: " + frameText(inkInRoot) + " in " + frameText(*row)});
            else if (inkInRoot.minX() < -slack || inkInRoot.maxX() > out.screenWidth + slack)
                faults.push_back({name, *text,
                                  "runs past the screen: from x " + pointText(inkInRoot.minX()) + " to " +
                                      pointText(inkInRoot.maxX()) + " of " + pointText(out.screenWidth)});
        }
        out.texts.push_back({name, *text, intersection(inkInRoot, clip)});
        out.textOrder.push_back(order);
        out.textFaults.push_back(std::move(faults));
    }
    const bool clips = view.clipsToBounds() || dynamic_cast<const kit::ScrollView*>(&view) != nullptr;
    const kit::Rect inner = clips ? intersection(clip, inRoot) : clip;
    const bool isRow =
        dynamic_cast<const kit::TableViewCell*>(&view) || dynamic_cast<const kit::CollectionViewCell*>(&view);
    const std::optional<kit::Rect> subRow = isRow ? std::optional(inRoot) : row;
    const kit::Point bounds = view.boundsOrigin();
    const kit::Point subOrigin{inRoot.minX() - bounds.x, inRoot.minY() - bounds.y};
    for (const auto& sub : view.subviews()) walk(*sub, subOrigin, inner, subRow, out);
}

}  // namespace textfit

// What is wrong with the shown texts of `root`'s laid-out tree (labels and titled buttons), each
// fault once:
// - a text 0 wide or 0 high;
// - a text cut short: a label that cannot show its whole text under its line limit in its frame, a
//   button whose title is wider than the button (taller, for a title of several lines);
// - a text running past its table or collection row, or past the screen's width;
// - two texts that overlap where the customer sees them.
// A text under a view drawn after it with a background (the next step, a sheet or its backdrop) is
// not seen and not judged: only the texts of the front-most screen or sheet are. Empty when the texts
// are sound.
inline std::vector<TextFault> textFaults(const kit::View& root) {
    textfit::Walk walk;
    walk.screenWidth = root.frame().width();
    const kit::Rect all(0, 0, root.frame().width(), root.frame().height());
    textfit::walk(root, kit::Point{-root.frame().minX(), -root.frame().minY()}, all, std::nullopt, walk);
    std::vector<size_t> seen;
    for (size_t i = 0; i < walk.texts.size(); ++i) {
        bool covered = false;
        for (size_t b = 0; b < walk.backdrops.size() && !covered; ++b)
            covered = walk.backdropOrder[b] > walk.textOrder[i] && textfit::hasArea(walk.texts[i].drawn) &&
                      textfit::contains(walk.backdrops[b], walk.texts[i].drawn);
        if (!covered) seen.push_back(i);
    }
    for (size_t i : seen)
        for (auto& fault : walk.textFaults[i]) walk.faults.push_back(std::move(fault));
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const auto& a = walk.texts[seen[i]];
            const auto& b = walk.texts[seen[j]];
            if (textfit::hasArea(textfit::intersection(a.drawn, b.drawn)))
                walk.faults.push_back({a.view, a.text, "overlaps " + b.view + " \"" + b.text + "\""});
        }
    return walk.faults;
}

}  // namespace korvanta::testing
