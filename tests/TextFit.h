// TextFit: whether the texts of laid-out views read whole and apart, as a customer would read them.
// One measure for single labels (showsWholeText) and for a whole screen (textFaults).
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionViewCell.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/TableViewCell.h"
#include "kit/TextField.h"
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

// The placeholder an empty field shows; none for a field with text, whose text scrolls within it.
inline const kit::TextField* showingPlaceholder(const kit::View& view) {
    const auto* field = dynamic_cast<const kit::TextField*>(&view);
    return field && field->text().empty() && !field->placeholder().empty() ? field : nullptr;
}

// A field's placeholder on the one line a field has, in its own font (the field's by default).
inline kit::Size placeholderLine(const kit::TextField& field) {
    const kit::AttributedString placeholder =
        field.attributedPlaceholder()
            ? field.attributedPlaceholder()->withDefaults(field.font(), field.textColor())
            : kit::AttributedString(field.placeholder(), field.font());
    return kit::measureText(placeholder);
}

// The text a label, a titled button or an empty field shows; none for other views and for empty texts.
inline std::optional<std::string> shownText(const kit::View& view) {
    if (const auto* label = dynamic_cast<const kit::Label*>(&view))
        return label->text().empty() ? std::nullopt : std::optional(label->text());
    if (const auto* field = showingPlaceholder(view)) return field->placeholder();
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

// The part of `view`'s frame its text takes: a label's text at its width, or a field's placeholder
// on its line, placed by its alignment and centred from top to bottom; a button's title centred.
inline kit::Rect inkOf(const kit::View& view) {
    const kit::Rect f = view.frame();
    kit::Size text{};
    kit::TextAlignment alignment = kit::TextAlignment::center;
    if (const auto* label = dynamic_cast<const kit::Label*>(&view)) {
        text = label->sizeThatFits(kit::Size{f.width(), 0});
        alignment = label->textAlignment();
    } else if (const auto* button = dynamic_cast<const kit::Button*>(&view)) {
        text = button->titleLabel()->sizeThatFits(kit::Size{f.width(), 0});
    } else if (const auto* field = showingPlaceholder(view)) {
        text = placeholderLine(*field);
        alignment = field->textAlignment();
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

// Whether the text fits in the frame it has; what it would need when it does not. A field has no
// margins: its placeholder has the field's whole frame, on one line.
inline std::optional<std::string> cutShort(const kit::View& view) {
    if (const auto* field = showingPlaceholder(view)) {
        const kit::Size line = placeholderLine(*field);
        const kit::Rect f = view.frame();
        if (line.width <= f.width() + slack && line.height <= f.height() + slack) return std::nullopt;
        return "is cut short: " + pointText(line.width) + " wide and " + pointText(line.height) +
               " high on one line, in " + pointText(f.width()) + " x " + pointText(f.height()) +
               " (an empty field's placeholder)";
    }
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

// A view that clips what it holds: its name and its bounds in the root's coordinates.
struct Clipper {
    std::string view;
    kit::Rect bounds;
};

// The scroll view nearest around a view: where its content starts in the root, the part of the
// content the customer can scroll into view, and what it takes to scroll a text into view.
struct Scroller {
    size_t node = 0;
    std::string view;
    kit::Point contentOrigin;
    kit::Rect reach;  // in content coordinates
    kit::Point offset;
    kit::Size extent;
    kit::EdgeInsets inset;
    kit::Size content;
};

// A shown view, in drawing order: the view it lies in and what of it shows in the root.
struct Node {
    size_t parent = 0;
    size_t depth = 0;
    kit::Rect shown;
};

struct Text {
    std::string view;  // kind and identifier
    std::string text;
    size_t node = 0;
    kit::Rect drawn;     // where the text's ink shows in the root, cut to what clips it
    kit::Rect inScroll;  // its ink cut only by what clips it inside its scroll view (or anywhere without one)
    kit::Rect readable;  // where its ink shows once its scroll view shows as much of it as it can
    std::optional<size_t> scroll;
    std::vector<TextFault> faults;  // its own faults, kept while it is seen
};

// A view with a background, which hides what is drawn before it where it lies.
struct Backdrop {
    std::string view;
    size_t node = 0;
    kit::Rect shown;
    kit::Rect inScroll;
    std::optional<size_t> scroll;
    bool opaque = false;  // nothing drawn before it shows through
};

struct Walk {
    std::vector<Node> nodes;
    std::vector<Text> texts;
    std::vector<Backdrop> backdrops;
    kit::Size screen;
};

// What lies around a view in the walk.
struct Around {
    kit::Point origin;                 // where the superview's bounds start in the root
    kit::Rect clip;                    // what of the root shows through the views around it
    std::optional<kit::Rect> row;      // the table or collection row around it, in the root
    std::vector<Clipper> holders;      // clipping views around it inside its scroll view
    std::optional<Scroller> scroller;  // the nearest scroll view around it
    size_t parent = 0;
    size_t depth = 0;
    double alpha = 1;
};

// No clip at all.
inline kit::Rect everywhere() { return kit::Rect(-1e9, -1e9, 2e9, 2e9); }

inline std::string nameOf(const kit::View& view) {
    if (!view.identifier().empty()) return view.kindName() + " #" + view.identifier();
    if (view.tag() != 0) return view.kindName() + " tag=" + std::to_string(view.tag());
    return view.kindName();
}

inline kit::Rect moved(const kit::Rect& r, double dx, double dy) {
    return kit::Rect(r.minX() + dx, r.minY() + dy, r.width(), r.height());
}

// The offset along one axis at which a scroll view shows [lo, hi) of its content as a person scrolls
// it there: the least move, within the content's range.
inline double shownOffset(double offset, double lo, double hi, double extent, double insetLo, double insetHi,
                          double content) {
    if (hi > offset + extent - insetHi) offset += hi - (offset + extent - insetHi);
    if (lo < offset + insetLo) offset = lo - insetLo;
    const double least = -insetLo, most = std::max(least, content + insetHi - extent);
    return std::clamp(offset, least, most);
}

// The part of a scroll view's content some offset brings into view, along one axis: from the least
// offset to the greatest plus the view's extent.
inline std::pair<double, double> reachAlong(double extent, double insetLo, double insetHi, double content) {
    return {-insetLo, std::max(extent - insetLo, content + insetHi)};
}

// Whether `node` is `ancestor` or lies inside it.
inline bool within(const Walk& walk, size_t node, size_t ancestor) {
    while (walk.nodes[node].depth > walk.nodes[ancestor].depth) node = walk.nodes[node].parent;
    return node == ancestor;
}

// Whether the branch that holds `front` spans the whole of what shows of the view that holds both it
// and `behind`: a step over the one before it in the steps' container, a sheet or its backdrop over the
// screen. A part of the same screen (the footer, a badge, a holder's fill) takes only a part of it.
inline bool isScreenInFront(const Walk& walk, size_t front, size_t behind) {
    size_t a = front, b = behind;
    while (walk.nodes[a].depth > walk.nodes[b].depth) a = walk.nodes[a].parent;
    while (walk.nodes[b].depth > walk.nodes[a].depth) b = walk.nodes[b].parent;
    while (a != b) {
        a = walk.nodes[a].parent;
        b = walk.nodes[b].parent;
    }
    size_t branch = front;
    while (walk.nodes[branch].parent != a) branch = walk.nodes[branch].parent;
    const kit::Rect& holder = walk.nodes[a].shown;
    return hasArea(holder) && contains(walk.nodes[branch].shown, holder);
}

// The faults of a text's place that its own frame does not show: cut by a view that clips it, in part
// or wholly (a line below a row too short for it), beyond the window with no scroll view to bring it
// in, beyond what its scroll view can show. None for a text inside a view that clips it and is 0 high
// or 0 wide (a folded part).
inline void placeFaults(const std::string& name, const std::string& text, const kit::Rect& ink,
                        const Around& around, const Walk& out, bool pastRow, std::vector<TextFault>& faults) {
    for (const auto& holder : around.holders)
        if (!hasArea(holder.bounds)) return;
    if (!pastRow)
        for (auto it = around.holders.rbegin(); it != around.holders.rend(); ++it)
            if (!contains(it->bounds, ink)) {
                faults.push_back(
                    {name, text,
                     std::string(hasArea(intersection(ink, it->bounds)) ? "is clipped by "
                                                                        : "is clipped away by ") +
                         it->view + ": " + frameText(ink) + " in " + frameText(it->bounds)});
                break;
            }
    if (!around.scroller) {
        if (ink.minY() < -slack || ink.maxY() > out.screen.height + slack)
            faults.push_back({name, text,
                              "runs past the window with no scroll view to bring it in: from y " +
                                  pointText(ink.minY()) + " to " + pointText(ink.maxY()) + " of " +
                                  pointText(out.screen.height)});
        return;
    }
    const Scroller& s = *around.scroller;
    const kit::Rect inContent = moved(ink, -s.contentOrigin.x, -s.contentOrigin.y);
    if (!contains(s.reach, inContent))
        faults.push_back({name, text,
                          "runs past what " + s.view + " can scroll to: " + frameText(inContent) + " in " +
                              frameText(s.reach)});
}

// Walks `view`'s shown tree back to front.
inline void walk(const kit::View& view, const Around& around, Walk& out) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const size_t node = out.nodes.size();
    const kit::Rect f = view.frame();
    const kit::Rect inRoot(around.origin.x + f.minX(), around.origin.y + f.minY(), f.width(), f.height());
    const double alpha = around.alpha * view.alpha();
    out.nodes.push_back({around.parent, around.depth, intersection(inRoot, around.clip)});
    kit::Rect holderClip = everywhere();
    for (const auto& holder : around.holders) holderClip = intersection(holderClip, holder.bounds);
    const std::optional<size_t> scroll =
        around.scroller ? std::optional(around.scroller->node) : std::nullopt;
    if (view.backgroundColor() && view.backgroundColor()->a > 0)
        out.backdrops.push_back({nameOf(view), node, out.nodes[node].shown, intersection(inRoot, holderClip),
                                 scroll, view.backgroundColor()->a * alpha >= 0.99});
    if (auto text = shownText(view)) {
        const std::string name = view.kindName() + " #" + view.identifier();
        std::vector<TextFault> faults;
        if (f.width() <= 0 || f.height() <= 0) {
            faults.push_back({name, *text, "is " + pointText(f.width()) + " x " + pointText(f.height())});
        } else if (auto cut = cutShort(view)) {
            faults.push_back({name, *text, *cut});
        }
        const kit::Rect ink = inkOf(view);
        const kit::Rect inkInRoot(around.origin.x + ink.minX(), around.origin.y + ink.minY(), ink.width(),
                                  ink.height());
        bool pastRow = false;
        if (hasArea(inkInRoot)) {
            if (around.row && !contains(*around.row, inkInRoot)) {
                pastRow = true;
                faults.push_back(
                    {name, *text,
                     "runs past its row: " + frameText(inkInRoot) + " in " + frameText(*around.row)});
            } else if (inkInRoot.minX() < -slack || inkInRoot.maxX() > out.screen.width + slack) {
                faults.push_back({name, *text,
                                  "runs past the screen: from x " + pointText(inkInRoot.minX()) + " to " +
                                      pointText(inkInRoot.maxX()) + " of " + pointText(out.screen.width)});
            }
            placeFaults(name, *text, inkInRoot, around, out, pastRow, faults);
        }
        Text shown{name,
                   *text,
                   node,
                   intersection(inkInRoot, around.clip),
                   intersection(inkInRoot, holderClip),
                   {},
                   scroll,
                   std::move(faults)};
        shown.readable = shown.drawn;
        if (around.scroller) {
            const Scroller& s = *around.scroller;
            const kit::Rect inContent = moved(shown.inScroll, -s.contentOrigin.x, -s.contentOrigin.y);
            const double x = shownOffset(s.offset.x, inContent.minX(), inContent.maxX(), s.extent.width,
                                         s.inset.left, s.inset.right, s.content.width);
            const double y = shownOffset(s.offset.y, inContent.minY(), inContent.maxY(), s.extent.height,
                                         s.inset.top, s.inset.bottom, s.content.height);
            shown.readable =
                intersection(moved(shown.inScroll, s.offset.x - x, s.offset.y - y), out.nodes[s.node].shown);
        }
        out.texts.push_back(std::move(shown));
    }
    Around inner = around;
    inner.parent = node;
    inner.depth = around.depth + 1;
    inner.alpha = alpha;
    const kit::Point bounds = view.boundsOrigin();
    inner.origin = kit::Point{inRoot.minX() - bounds.x, inRoot.minY() - bounds.y};
    const auto* scrollView = dynamic_cast<const kit::ScrollView*>(&view);
    if (view.clipsToBounds() || scrollView) inner.clip = intersection(around.clip, inRoot);
    if (scrollView && scrollView->isScrollEnabled()) {
        auto [left, right] = reachAlong(f.width(), scrollView->contentInset().left,
                                        scrollView->contentInset().right, scrollView->contentSize().width);
        auto [top, bottom] = reachAlong(f.height(), scrollView->contentInset().top,
                                        scrollView->contentInset().bottom, scrollView->contentSize().height);
        // Only the part of its frame inside the window (and what clips it) shows: a scroll view running
        // past the window never brings the end of its content into view. Inside another scroll view it
        // is taken as scrolled into view.
        if (!around.scroller) {
            const kit::Rect& shown = out.nodes[node].shown;
            left += shown.minX() - inRoot.minX();
            right -= inRoot.maxX() - shown.maxX();
            top += shown.minY() - inRoot.minY();
            bottom -= inRoot.maxY() - shown.maxY();
        }
        inner.scroller =
            Scroller{node,
                     nameOf(view),
                     inner.origin,
                     kit::Rect(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)),
                     scrollView->contentOffset(),
                     kit::Size{f.width(), f.height()},
                     scrollView->contentInset(),
                     scrollView->contentSize()};
        inner.holders.clear();
    } else if (view.clipsToBounds() || scrollView) {
        // A scroll view the customer cannot scroll clips as any holder does.
        inner.holders.push_back({nameOf(view), inRoot});
    }
    if (dynamic_cast<const kit::TableViewCell*>(&view) || dynamic_cast<const kit::CollectionViewCell*>(&view))
        inner.row = inRoot;
    for (const auto& sub : view.subviews()) walk(*sub, inner, out);
}

}  // namespace textfit

// What is wrong with the shown texts of `root`'s laid-out tree (labels, titled buttons and the
// placeholders of empty fields), each fault once:
// - a text 0 wide or 0 high;
// - a text cut short: a label that cannot show its whole text under its line limit in its frame, a
//   button whose title is wider than the button (taller, for a title of several lines), a placeholder
//   wider or taller on its one line than its field;
// - a text running past its table or collection row, or past the screen's width;
// - a text clipped by a view around it that clips to its bounds (a holder, a round logo frame, a
//   scroll view the customer cannot scroll) and cuts its ink or lies wholly outside it; a scroll view,
//   table or collection that scrolls does not count, as the customer scrolls the text into view, and
//   nor do the views around that scroll view. A text inside a view that clips it and is 0 high or 0
//   wide is taken as folded away, not cut;
// - a text running past the window's top or bottom with no scroll view around it;
// - a text running past what its scroll view can scroll to (its content, with the insets) into the
//   part of its frame inside the window;
// - a text under a view drawn after it with an opaque background, wholly or in part: the footer, a
//   fill of the same screen. A text in a scroll view is judged against views outside that scroll view
//   where the scroll view shows it once scrolled to it, as a customer scrolls it clear;
// - two texts that overlap where the customer sees them.
// A text wholly under a view drawn after it with a background that belongs to the next step or a
// sheet in front is not seen and not judged: only the texts of the front-most screen or sheet are.
// That view is told from a part of the same screen by the branch it lies in: take the nearest view
// that holds both it and the text; the next step, a sheet or its backdrop lies in a branch of that
// view that spans all of what shows of it (a step over the step before it spans the steps'
// container, a sheet's backdrop the screen), while the footer, a badge or a holder's fill spans only a
// part. (A fill spanning the whole of a holder it shares with a text therefore hides that text
// unjudged.) Empty when the texts are sound.
inline std::vector<TextFault> textFaults(const kit::View& root) {
    textfit::Walk walk;
    walk.screen = kit::Size{root.frame().width(), root.frame().height()};
    textfit::Around around;
    around.origin = kit::Point{-root.frame().minX(), -root.frame().minY()};
    around.clip = kit::Rect(0, 0, root.frame().width(), root.frame().height());
    textfit::walk(root, around, walk);
    std::vector<size_t> seen;
    for (size_t i = 0; i < walk.texts.size(); ++i) {
        auto& text = walk.texts[i];
        // Where the text and a view drawn after it meet: in the content of the scroll view they share,
        // where a scroll view shows the text once scrolled to it for a view outside that scroll view,
        // else where they are now.
        const auto meeting =
            [&](const textfit::Backdrop& b) -> std::optional<std::pair<kit::Rect, kit::Rect>> {
            if (b.node < text.node || textfit::within(walk, b.node, text.node)) return std::nullopt;
            if (text.scroll && b.scroll == text.scroll) return std::pair(text.inScroll, b.inScroll);
            if (text.scroll && !textfit::within(walk, b.node, *text.scroll))
                return std::pair(text.readable, b.shown);
            return std::pair(text.drawn, b.shown);
        };
        bool hidden = false;
        for (const auto& b : walk.backdrops) {
            const auto meet = meeting(b);
            if (meet && textfit::hasArea(meet->first) && textfit::contains(meet->second, meet->first) &&
                textfit::isScreenInFront(walk, b.node, text.node)) {
                hidden = true;
                break;
            }
        }
        if (hidden) continue;
        seen.push_back(i);
        for (const auto& b : walk.backdrops) {
            const auto meet = meeting(b);
            if (!meet || !b.opaque) continue;
            const auto& [where, cover] = *meet;
            const kit::Rect under = textfit::intersection(where, cover);
            if (under.width() <= textfit::slack || under.height() <= textfit::slack) continue;
            text.faults.push_back({text.view, text.text,
                                   std::string(textfit::contains(cover, where) ? "is wholly" : "is partly") +
                                       " under " + b.view + ": " + frameText(under) + " of " +
                                       frameText(where)});
            break;
        }
    }
    std::vector<TextFault> faults;
    for (size_t i : seen)
        for (auto& fault : walk.texts[i].faults) faults.push_back(std::move(fault));
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            const auto& a = walk.texts[seen[i]];
            const auto& b = walk.texts[seen[j]];
            if (textfit::hasArea(textfit::intersection(a.drawn, b.drawn)))
                faults.push_back({a.view, a.text, "overlaps " + b.view + " \"" + b.text + "\""});
        }
    return faults;
}

}  // namespace korvanta::testing
