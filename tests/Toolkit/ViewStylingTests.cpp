// Tests of the bordered look's layer properties and of the top shadow band.
#include <gtest/gtest.h>

#include "kit/Application.h"
#include "kit/View.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {
namespace {

using kit::Color;

TEST(ViewStylingTest, CornerRadiusClipsExactlyWhenAboveZero) {
    struct Case {
        double radius;
        bool clips;
    };
    auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 100, 40));
    // In sequence on one view, so that turning clipping off is seen too.
    for (const Case& c : {Case{8, true}, Case{0, false}, Case{0.5, true}, Case{-2, false}}) {
        // Zero and below switch clipping off, but the value is stored as given: -2 reads back as
        // -2 and is not raised to 0.
        setCornerRadiusV(*view, c.radius);
        EXPECT_EQ(cornerRadiusV(*view), c.radius);
        EXPECT_EQ(view->masksToBounds(), c.clips) << c.radius;
    }
}

TEST(ViewStylingTest, BorderWidthAndColourAreTheLayersOwn) {
    auto view = std::make_shared<kit::View>();
    EXPECT_EQ(borderWidthV(*view), 0);
    EXPECT_EQ(borderColorV(*view), std::nullopt);

    setBorderWidthV(*view, 0.5);
    setBorderColorV(*view, Color(0.9, 0.9, 0.9));
    EXPECT_EQ(view->borderWidth(), 0.5);
    EXPECT_EQ(borderColorV(*view), Color(0.9, 0.9, 0.9));
    // An empty colour removes the border's colour alone; the width of 0.5 must survive it.
    setBorderColorV(*view, std::nullopt);
    EXPECT_EQ(view->borderColor(), std::nullopt);
    EXPECT_EQ(borderWidthV(*view), 0.5);
}

TEST(ViewStylingTest, TopShadowIsOneBandAlongTheCurrentWidthBelowOtherLayers) {
    kit::Application::shared().setScreenScale(2);
    auto view = std::make_shared<kit::View>(kit::Rect(0, 700, 320, 80));
    kit::Layer tint;
    tint.name = "tint";
    view->addSublayer(tint);

    addTopShadow(*view, Color::systemGray(), 3, 1);
    // Widened from 320 to 414 between the calls, so the final path tells whether the band follows
    // the width at the time of the call.
    view->setFrame(kit::Rect(0, 700, 414, 80));
    addTopShadow(*view, Color::systemGray(), 3, 1);
    addTopShadow(*view, Color::black(), 4, 0.3f);
    // Reset before the checks, so the scale of 2 found on the band must have been stored while the
    // band was made.
    kit::Application::shared().reset();

    const auto& layers = view->sublayers();
    // Three calls leave one band beside the tint, so a later call replaces the earlier band, and
    // its black, 4 and 0.3 win.
    ASSERT_EQ(layers.size(), 2u);
    // The tint was added first and still comes second, since the band goes in at the bottom of the
    // list.
    EXPECT_EQ(layers[1], tint);
    const kit::Layer& band = layers[0];
    EXPECT_EQ(band.name, "topShadowLayer");
    EXPECT_EQ(band.shadow.color, Color::black());
    EXPECT_EQ(band.shadow.opacity, 0.3f);
    EXPECT_EQ(band.shadow.radius, 4);
    EXPECT_EQ(band.shadow.offset, (kit::Size{0, 0}));
    EXPECT_EQ(band.shadow.path, kit::Rect(0, 0, 414, 2));
    EXPECT_TRUE(band.shouldRasterize);
    EXPECT_EQ(band.rasterizationScale, 2);
    // The view's own shadow is not touched.
    EXPECT_EQ(view->shadow(), kit::Shadow{});
}

}  // namespace
}  // namespace korvanta
