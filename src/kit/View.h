// View: the base of every on-screen element. Headless: a view is state that tests and the demo
// read back; nothing is drawn.
//
// Ownership: a view owns its subviews (shared_ptr); the superview link is weak. All calls are made
// on the main queue.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvanta::kit {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    double width() const { return size.width; }
    double height() const { return size.height; }
    bool operator==(const Rect&) const = default;
};

class View : public std::enable_shared_from_this<View> {
public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The kind shown in snapshots ("View", "Label", "Button", ...).
    virtual std::string kindName() const { return "View"; }

    // The outlet name a screen gives this view, so that tests and scripts can find it.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    Rect bounds() const { return Rect(0, 0, frame_.width(), frame_.height()); }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // Subviews in order; the last one is in front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    bool isDescendant(const View& ancestor) const;

    // Depth-first search of this view and its descendants.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> viewWithIdentifier(const std::string& id);

protected:
    virtual void didMoveToSuperview() {}

private:
    std::string identifier_;
    Rect frame_;
    int tag_ = 0;
    bool hidden_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
};

}  // namespace korvanta::kit
