// ViewStyling: the layer properties behind the bordered look, and the top shadow band.
#include "korvanta/Toolkit/ViewStyling.h"

#include "kit/Application.h"

namespace korvanta {

namespace {
constexpr double kTopShadowHeight = 2;
}  // namespace

double cornerRadiusV(const kit::View& view) { return view.cornerRadius(); }

// A radius of 0 also turns clipping off where something else had turned it on, because the mask is
// rewritten on each call.
void setCornerRadiusV(kit::View& view, double radius) {
    view.setCornerRadius(radius);
    view.setMasksToBounds(radius > 0);
}

double borderWidthV(const kit::View& view) { return view.borderWidth(); }

void setBorderWidthV(kit::View& view, double width) { view.setBorderWidth(width); }

std::optional<kit::Color> borderColorV(const kit::View& view) { return view.borderColor(); }

void setBorderColorV(kit::View& view, std::optional<kit::Color> color) { view.setBorderColor(color); }

void addTopShadow(kit::View& view, kit::Color color, double radius, float opacity) {
    // Removal goes by name and the new layer takes the same name, so the next call finds and
    // replaces it.
    view.removeSublayers(kTopShadowLayerName);
    kit::Layer layer;
    layer.name = kTopShadowLayerName;
    layer.shadow.color = color;
    layer.shadow.opacity = opacity;
    layer.shadow.offset = kit::Size{0, 0};
    layer.shadow.radius = radius;
    // The path alone gives the shadow its shape, since the layer gets no frame or content here.
    // With a zero offset the blur spreads evenly around the band.
    layer.shadow.path = kit::Rect(0, 0, view.bounds().width(), kTopShadowHeight);
    layer.shouldRasterize = true;
    layer.rasterizationScale = kit::Application::shared().screenScale();
    view.insertSublayer(std::move(layer), 0);
}

}  // namespace korvanta
