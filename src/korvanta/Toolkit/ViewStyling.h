// ViewStyling: the bordered look any view can be given (corner radius, border width and colour on
// its layer) and the thin shadow band along a view's top edge.
//
// Threading: main queue only, like the views themselves.
#pragma once

#include <optional>

#include "kit/Color.h"
#include "kit/View.h"

namespace korvanta {

// The layer's corner radius. Setting it also clips the layer to its bounds exactly when the radius
// is above 0.
double cornerRadiusV(const kit::View& view);
void setCornerRadiusV(kit::View& view, double radius);

// The layer's border width.
double borderWidthV(const kit::View& view);
void setBorderWidthV(kit::View& view, double width);

// The layer's border colour; none when it has none. Setting none clears it.
std::optional<kit::Color> borderColorV(const kit::View& view);
void setBorderColorV(kit::View& view, std::optional<kit::Color> color);

// The name of the shadow layer addTopShadow makes.
inline constexpr const char* kTopShadowLayerName = "topShadowLayer";

// A shadow band 2 points high along the top edge, as wide as the view is now, inserted below all
// other sublayers and rasterised at the screen's scale. Any earlier top shadow is removed first, so
// calling it again after a size change leaves one band of the new width.
void addTopShadow(kit::View& view, kit::Color color, double radius, float opacity);

}  // namespace korvanta
