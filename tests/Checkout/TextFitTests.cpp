// The text check on small view trees: what cuts a text beyond its own frame (a view that clips it,
// an opaque view drawn over it, the window's bottom, the end of a scroll view's content or of the part
// of it in the window), and what does not (a scroll view scrolled away from it, a folded part, the next
// step or a sheet drawn over all of it); and an empty field's placeholder, which has the field's one
// line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TextFit.h"
#include "kit/Font.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/TextField.h"
#include "kit/View.h"

namespace korvanta::testing {
namespace {

// A 390 x 844 screen with a white background, as a checkout's root view.
std::shared_ptr<kit::View> fitScreen() {
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 844));
    // The root is opaque too, but it lies behind its subviews, so the cases that expect no fault
    // also show that a background drawn before a text does not count as covering it.
    root->setBackgroundColor(kit::Color::white());
    return root;
}

// Later subviews are drawn over earlier ones, so the order of the calls decides what covers what:
// a footer or sheet has to be added after the text it should hide. `T` must be constructible from
// a frame alone.
template <class T = kit::View>
std::shared_ptr<T> fitPart(kit::View& parent, const std::string& id, kit::Rect frame,
                           std::optional<kit::Color> background = std::nullopt) {
    auto view = std::make_shared<T>(frame);
    view->setIdentifier(id);
    // Set even when empty, so a part without a colour covers nothing itself. The case of a text
    // showing below the next step's content relies on this: `nextStep` spans the text, yet only
    // its `contentView` is to be blamed.
    view->setBackgroundColor(background);
    parent.addSubview(view);
    // Many callers drop this pointer and keep only the root, so the tree has to own the view; it
    // is returned for the settings that single cases add.
    return view;
}

// "Pay now" in 14 points: about 50 x 19, whole in its 200 x 30 frame unless said otherwise.
std::shared_ptr<kit::Label> fitText(kit::View& parent, kit::Rect frame, const std::string& text = "Pay now") {
    // `frame` is in the parent's coordinates. A line of about 19 centred in a height of 30 starts
    // about 5.5 below the frame's top and ends about 5.5 above its bottom, which the half-covered
    // cases count on.
    auto label = fitPart<kit::Label>(parent, "payLbl", frame);
    label->setFont(kit::Font::system(14));
    label->setText(text);
    return label;
}

const kit::Color fitOpaque = kit::Color::white();
// Black at 0.4 alpha, see-through but still expected to take what lies wholly behind it out of the
// check.
const kit::Color fitDimmed = kit::Color(0, 0, 0, 0.4);

struct FitCase {
    const char* name;
    // Builds a fresh tree when the case runs, so no case sees another's views.
    std::function<std::shared_ptr<kit::View>()> screen;
    std::string fault;  // the start of the one fault's problem; empty for none
};

// Several rows come in pairs that differ in one setting, such as clipping or a content inset, with
// a fault expected on one side only. Changing a number in one of them means checking its partner
// too.
const FitCase fitCases[] = {
    {"a round frame that clips a wider text",
     [] {
         auto root = fitScreen();
         auto frame = fitPart(*root, "logoFrame", kit::Rect(20, 100, 40, 40));
         frame->setClipsToBounds(true);
         // The label spans -30 to 70 in the frame, so its middle is at 20, the middle of the 40
         // wide frame. The centred text therefore spills over both sides, while the label itself
         // has room for it.
         auto initials = fitText(*frame, kit::Rect(-30, 0, 100, 40), "WWWWW");
         initials->setTextAlignment(kit::TextAlignment::center);
         return root;
     },
     "is clipped by View #logoFrame"},
    {"the same frame without clipping",
     [] {
         auto root = fitScreen();
         auto frame = fitPart(*root, "logoFrame", kit::Rect(20, 100, 40, 40));
         fitText(*frame, kit::Rect(-30, 0, 100, 40), "WWWWW")->setTextAlignment(kit::TextAlignment::center);
         return root;
     },
     ""},
    {"a folded part that clips its text away",
     [] {
         auto root = fitScreen();
         // A height of 0 marks the part as folded: nothing of the text shows, and that is expected
         // to be no fault, unlike the 20 high row below.
         auto folded = fitPart(*root, "emiRowV", kit::Rect(0, 100, 390, 0));
         folded->setClipsToBounds(true);
         fitText(*folded, kit::Rect(16, 0, 200, 30));
         return root;
     },
     ""},
    {"a line wholly below a row too short for it",
     [] {
         auto root = fitScreen();
         auto row = fitPart(*root, "emiRowV", kit::Rect(0, 100, 390, 20));
         row->setClipsToBounds(true);
         // The label starts at 25, below the row's end at 20, so none of the text shows although
         // the row is open.
         fitText(*row, kit::Rect(16, 25, 200, 30));
         return root;
     },
     "is clipped away by View #emiRowV"},
    {"a line half below a row too short for it",
     [] {
         auto root = fitScreen();
         auto row = fitPart(*root, "emiRowV", kit::Rect(0, 100, 390, 20));
         row->setClipsToBounds(true);
         // The line takes about 10.5 to 29.5 of the row, which ends at 20, so only its upper half
         // shows.
         fitText(*row, kit::Rect(16, 5, 200, 30));
         return root;
     },
     "is clipped by View #emiRowV"},
    {"an empty field whose placeholder is wider than the field",
     [] {
         auto root = fitScreen();
         fitPart<kit::TextField>(*root, "cvvTF", kit::Rect(16, 100, 140, 44))
             ->setPlaceholder("Enter the CVV or CVC of the card");
         return root;
     },
     "is cut short"},
    {"an empty field whose placeholder fits",
     [] {
         auto root = fitScreen();
         fitPart<kit::TextField>(*root, "cvvTF", kit::Rect(16, 100, 140, 44))->setPlaceholder("Enter CVV");
         return root;
     },
     ""},
    {"a field with text, its wider placeholder not shown",
     [] {
         auto root = fitScreen();
         auto field = fitPart<kit::TextField>(*root, "cvvTF", kit::Rect(16, 100, 140, 44));
         field->setPlaceholder("Enter the CVV or CVC of the card");
         // With a text set, the placeholder is not drawn, so its width must not count; the same
         // placeholder is a fault in the empty field above.
         field->setText("123");
         return root;
     },
     ""},
    {"a text partly under the footer",
     [] {
         auto root = fitScreen();
         // The line lies at about 727.5 to 746.5 and the footer starts at 736, so the footer's
         // edge runs through it.
         fitText(*root, kit::Rect(16, 722, 200, 30));
         fitPart(*root, "bottomView", kit::Rect(0, 736, 390, 108), fitOpaque);
         return root;
     },
     "is partly under View #bottomView"},
    {"a text wholly under an fitOpaque badge of its own screen",
     [] {
         auto root = fitScreen();
         auto row = fitPart(*root, "rowV", kit::Rect(0, 100, 390, 60));
         fitText(*row, kit::Rect(16, 15, 200, 30));
         // The badge spans 10 to 230 across and 10 to 50 down, around the label's 16 to 216 and 15
         // to 45. A full cover is a fault here because the badge is a part of the same row, not a
         // step or sheet over the screen.
         fitPart(*row, "badgeV", kit::Rect(10, 10, 220, 40), fitOpaque);
         return root;
     },
     "is wholly under View #badgeV"},
    {"a text under a translucent strip",
     [] {
         auto root = fitScreen();
         fitText(*root, kit::Rect(16, 100, 200, 30));
         fitPart(*root, "tintV", kit::Rect(0, 90, 390, 50), kit::Color(0, 0, 1, 0.05));
         return root;
     },
     ""},
    {"a text below the window with no scroll view",
     [] {
         auto root = fitScreen();
         // The line takes about 835.5 to 854.5, across the window's end at 844.
         fitText(*root, kit::Rect(16, 830, 200, 30));
         return root;
     },
     "runs past the window with no scroll view to bring it in"},
    {"a text below the window in a scroll view that reaches it",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 844));
         // The content can scroll by 1200 - 844 = 356, which brings the label from 1100 up to 744,
         // inside the window.
         scroll->setContentSize(kit::Size{390, 1200});
         fitText(*scroll, kit::Rect(16, 1100, 200, 30));
         return root;
     },
     ""},
    {"a text beyond its scroll view's content",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 400));
         scroll->setContentSize(kit::Size{390, 600});
         auto holder = fitPart(*scroll, "holderView", kit::Rect(0, 0, 390, 600));
         // The line ends at about 614.5, past the content's 600. `holderView` does not clip, so
         // the scroll view's content is the limit that counts.
         fitText(*holder, kit::Rect(16, 590, 200, 30));
         return root;
     },
     "runs past what ScrollView #stepScrollView can scroll to"},
    {"a text at the end of a scroll view that runs past the window",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 1000));
         // Content and frame are both 1000 high, so nothing scrolls, and the text at 950 stays
         // below the window's end at 844.
         scroll->setContentSize(kit::Size{390, 1000});
         fitText(*scroll, kit::Rect(16, 950, 200, 30));
         return root;
     },
     "runs past what ScrollView #stepScrollView can scroll to"},
    {"a text in a scroll view scrolled away from it",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 400));
         scroll->setContentSize(kit::Size{390, 1200});
         scroll->setContentOffset(kit::Point{0, 700});
         fitText(*scroll, kit::Rect(16, 100, 200, 30));
         // At offset 700 the first text is out of sight and this one, at about 690.5 to 709.5, is
         // cut by the scroll view's top edge. Scrolling back shows both whole.
         fitText(*scroll, kit::Rect(16, 685, 200, 30), "Half scrolled away");
         return root;
     },
     ""},
    {"a text in a scroll view that scrolls it clear of the footer",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 844));
         scroll->setContentSize(kit::Size{390, 1200});
         // The inset raises the furthest offset to 1200 + 108 - 844 = 464, which puts the label at
         // 696 to 726, above the footer's 736.
         scroll->setContentInset(kit::EdgeInsets{.bottom = 108});
         fitText(*scroll, kit::Rect(16, 1160, 200, 30));
         fitPart(*root, "bottomView", kit::Rect(0, 736, 390, 108), fitOpaque);
         return root;
     },
     ""},
    {"a text at the end of a scroll view that never scrolls clear of the footer",
     [] {
         auto root = fitScreen();
         auto scroll = fitPart<kit::ScrollView>(*root, "stepScrollView", kit::Rect(0, 0, 390, 844));
         scroll->setContentSize(kit::Size{390, 1200});
         // Without the inset the furthest offset is 356, which leaves the label at 804 to 834,
         // behind the footer.
         fitText(*scroll, kit::Rect(16, 1160, 200, 30));
         fitPart(*root, "bottomView", kit::Rect(0, 736, 390, 108), fitOpaque);
         return root;
     },
     "is wholly under View #bottomView"},
    {"a cut text wholly under the next step",
     [] {
         auto root = fitScreen();
         auto steps = fitPart(*root, "containerView", kit::Rect(0, 140, 390, 596));
         auto first = fitPart(*steps, "firstStep", kit::Rect(0, 0, 390, 596));
         // A 20 x 10 frame is far too small for this sentence, so the case would report a cut text
         // if the step over it did not take it out of the check.
         fitText(*first, kit::Rect(16, 100, 20, 10), "Cut short and under the next step");
         auto next = fitPart(*steps, "nextStep", kit::Rect(0, 0, 390, 596));
         fitPart(*next, "contentView", kit::Rect(0, 0, 390, 561), fitOpaque);
         return root;
     },
     ""},
    {"a text showing in part below the next step's content",
     [] {
         auto root = fitScreen();
         auto steps = fitPart(*root, "containerView", kit::Rect(0, 140, 390, 596));
         auto first = fitPart(*steps, "firstStep", kit::Rect(0, 0, 390, 596));
         fitText(*first, kit::Rect(16, 450, 200, 30));
         auto next = fitPart(*steps, "nextStep", kit::Rect(0, 0, 390, 596));
         // The content ends at 465, inside the line's 455.5 to 474.5, so the text still shows in
         // part and is judged.
         fitPart(*next, "contentView", kit::Rect(0, 0, 390, 465), fitOpaque);
         return root;
     },
     "is partly under View #contentView"},
    {"a cut text wholly under a sheet's fitDimmed backdrop",
     [] {
         auto root = fitScreen();
         fitText(*root, kit::Rect(16, 100, 20, 10), "Cut short and under the sheet");
         // The sheet's white part starts at 444, well below the text at 100, so the dimmed
         // backdrop alone covers it.
         auto backdrop = fitPart(*root, "sheetBackdrop", kit::Rect(0, 0, 390, 844), fitDimmed);
         fitPart(*backdrop, "holderView", kit::Rect(0, 444, 390, 400), fitOpaque);
         return root;
     },
     ""},
};

TEST(TextFitTest, TellsTextsCutByWhatLiesAroundThemFromTextsOutOfSight) {
    for (const auto& c : fitCases) {
        SCOPED_TRACE(c.name);
        auto root = c.screen();
        const auto faults = textFaults(*root);
        std::string lines;
        for (const auto& fault : faults) lines += fault.line() + "\n";
        if (c.fault.empty()) {
            EXPECT_TRUE(faults.empty()) << lines;
        } else {
            // The size is tested first, so `front()` is not reached on an empty list. Only the
            // start of the problem is compared, and a second fault fails the case even when the
            // first one matches.
            EXPECT_TRUE(faults.size() == 1 && faults.front().problem.starts_with(c.fault))
                << "expected one fault: " << c.fault << "\n"
                << lines;
        }
    }
}

}  // namespace
}  // namespace korvanta::testing
