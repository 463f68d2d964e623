// Tables and collections: rows from the data source, visible cells and their reuse, content height,
// selection by tap.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/CollectionView.h"
#include "kit/TableView.h"

using namespace korvanta::kit;

namespace {

// Drives TableView and CollectionView through small data sources and delegates, and checks the
// sizes, visible cells and selection that result. A test registers cell classes and sets the data
// source first; reloading or layout then asks for rows, and scrolling hands cells that leave the
// view to rows that enter it. LanguageCell counts constructions in a static and reuses per object,
// which tells a recycled cell from a new one. Row heights are chosen so that expected totals and
// offsets can be worked out by hand.
class LanguageCell : public TableViewCell {
  public:
    static inline int made = 0;
    int reuses = 0;
    LanguageCell() { ++made; }
    void prepareForReuse() override { ++reuses; }
};

class Languages : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::string> names;
    std::vector<std::string> log;
    std::optional<double> height;

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCell<LanguageCell>("LanguageCell");
        // Dequeuing gives null when the identifier is not registered with this table. Passing the
        // null on makes the table use a plain TableViewCell for the row.
        if (!cell) return nullptr;
        cell->textLabel()->setText(names[static_cast<size_t>(ip.row)]);
        return cell;
    }
    std::optional<double> heightForRowAt(TableView&, IndexPath ip) override {
        // A set height applies to all rows; left unset, row r is 40 + r tall, so eight rows add up
        // to 320 + 28 = 348.
        if (height) return height;
        return 40.0 + ip.row;  // rows of different heights
    }
    void didSelectRowAt(TableView&, IndexPath ip) override {
        log.push_back("select " + std::to_string(ip.row));
    }
    void didDeselectRowAt(TableView&, IndexPath ip) override {
        log.push_back("deselect " + std::to_string(ip.row));
    }
};

class TableViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter is static and outlives a test, so without the reset a count would include
        // the cells of earlier tests.
        LanguageCell::made = 0;
        source->names = {"English", "বাংলা", "हिंदी", "मराठी", "ગુજરાતી", "தமிழ்", "తెలుగు", "ಕನ್ನಡ"};
        table->registerCellClass<LanguageCell>("LanguageCell");
        table->setDataSource(source);
        table->setDelegate(source);
    }
    std::vector<std::string> visibleTexts() const {
        std::vector<std::string> out;
        for (const auto& c : table->visibleCells()) out.push_back(c->textLabel()->text());
        return out;
    }

    // The view is 100 high, so rows of 50 show exactly two at a time.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 300, 100));
    std::shared_ptr<Languages> source = std::make_shared<Languages>();
};

TEST_F(TableViewTest, ContentHeightIsTheSumOfRowHeights) {
    // Known before the first load, from the delegate alone.
    EXPECT_EQ(table->heightOfRows(), 8 * 40 + (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
    EXPECT_EQ(LanguageCell::made, 0);
    EXPECT_FALSE(table->hasLoadedData());
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(0), 8);
    EXPECT_EQ(table->contentSize().height, 8 * 40 + (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
    source->height = 50;
    table->setTableFooterView(std::make_shared<View>(Rect(0, 0, 0, 10)));
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 8 * 50 + 10);
    // heightOfRows includes the footer: 400 for the rows and 10 for the footer, the same as the
    // content height.
    EXPECT_EQ(table->heightOfRows(), 8 * 50 + 10);
}

TEST_F(TableViewTest, OnlyVisibleRowsGetCellsAndScrolledOutCellsAreReused) {
    source->height = 50;
    table->reloadData();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"English", "বাংলা"}));
    // A row out of sight has no cell, so callers of cellForRow must expect null.
    EXPECT_EQ(table->cellForRow(IndexPath{0, 5}), nullptr);
    auto first = table->cellForRow(IndexPath{0, 0});

    // The window now runs from 250 to 350, which is rows 5 and 6. The cells of rows 0 and 1 must
    // be given up before the new rows are asked for, or two more would be made.
    table->setContentOffset(Point{0, 250});
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"தமிழ்", "తెలుగు"}));
    // The cells that left are the ones now shown: two cells serve all rows.
    EXPECT_EQ(LanguageCell::made, 2);
    // Which of the two cells serves which row is left open, so either path is accepted.
    EXPECT_TRUE(first->indexPath() == (IndexPath{0, 5}) || first->indexPath() == (IndexPath{0, 6}));
    EXPECT_EQ(static_cast<LanguageCell&>(*first).reuses, 1);
    // Recycled cells must not be left in the view tree or added to it twice.
    EXPECT_EQ(table->subviews().size(), 2u);
}

TEST_F(TableViewTest, TapSelectsScrollsAndDeselectsThePrevious) {
    source->height = 50;
    table->reloadData();
    EXPECT_TRUE(table->selectRow(0, 1));
    EXPECT_TRUE(table->selectRow(0, 7));  // off screen: scrolled into view first
    // Row 7 covers 350 to 400, so a view 100 high has to start at 300 to show it, which is also
    // the furthest the content of 400 can scroll.
    EXPECT_EQ(table->contentOffset().y, 300);
    EXPECT_TRUE(table->cellForRow(IndexPath{0, 7})->isSelected());
    // The eight rows end at index 7. The refused tap leaves the selection and the log as they
    // were.
    EXPECT_FALSE(table->selectRow(0, 8));
    // The old row is deselected before the new one is selected, so a delegate never hears of two
    // selected rows at once.
    EXPECT_EQ(source->log, (std::vector<std::string>{"select 1", "deselect 1", "select 7"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 7}));

    table->setUserInteractionEnabled(false);
    EXPECT_FALSE(table->selectRow(0, 2));
    table->setUserInteractionEnabled(true);
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableViewTest, NothingIsAskedBeforeReloadOrLayout) {
    auto quiet = std::make_shared<TableView>();
    quiet->setDataSource(source);
    EXPECT_FALSE(quiet->hasLoadedData());
    EXPECT_EQ(quiet->numberOfRows(0), 0);
    // Without a height every row is visible; an unregistered identifier gives plain cells.
    quiet->layoutIfNeeded();
    // Layout alone loaded the rows here: reloadData is not called on this table, and it reported 0
    // rows until now.
    EXPECT_EQ(quiet->visibleCells().size(), 8u);
    EXPECT_EQ(quiet->visibleCells()[0]->kindName(), "TableViewCell");
    EXPECT_EQ(quiet->dequeueReusableCell("LanguageCell"), nullptr);
}

// Rows as tall as their cells, except those given a fixed height.
class SelfSizing : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<double> heights = std::vector<double>(12, 60);
    std::map<int, double> fixed;

    int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(heights.size()); }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath ip) override {
        // The result is used without a null check, so "Cell" must be registered before the table
        // first loads.
        auto cell = table.dequeueReusableCell("Cell");
        cell->setFrame(Rect(0, 0, 300, heights[static_cast<size_t>(ip.row)]));
        return cell;
    }
    std::optional<double> heightForRowAt(TableView&, IndexPath ip) override {
        if (auto it = fixed.find(ip.row); it != fixed.end()) return it->second;
        // automaticDimension makes the table take the height from the frame set in cellForRowAt,
        // known only once the row has had a cell. A row in `fixed` has its height without one.
        return TableView::automaticDimension;
    }
};

TEST(TableViewUpdatesTest, EndUpdatesKeepsMeasuredRowsAndTheOffsetWithinTheContent) {
    struct Case {
        const char* change;
        std::function<void(TableView&, SelfSizing&)> apply;
        double contentHeight, offset;
        std::vector<int> visibleRows;
    };
    const auto resizeLast = [](double height) {
        return [height](TableView& table, SelfSizing& rows) {
            rows.heights[11] = height;
            // Both places must change: `heights` serves cells asked for later, and the frame
            // belongs to the cell now on screen. The row is in sight after the scroll to the end,
            // so the cell is not null, and it starts at 11 * 60 = 660.
            table.cellForRow(IndexPath{0, 11})->setFrame(Rect(0, 660, 300, height));
        };
    };
    // Each case starts at offset 620 and keeps it unless the content gets too short. Shrinking the
    // last row to 30 gives 690, so the offset drops to 590 and row 9, ending at 600, shows again.
    // With row 0 at 80, row 9 ends exactly at 620 and stays hidden. Twelve rows of 5 make 60, less
    // than the view, so the offset becomes 0.
    const Case cases[] = {
        // Rows scrolled past keep the heights their cells had, not the estimate.
        {"nothing", [](TableView&, SelfSizing&) {}, 720, 620, {10, 11}},
        {"the last row shrinks", resizeLast(30), 690, 590, {9, 10, 11}},
        {"the last row grows", resizeLast(140), 800, 620, {10, 11}},
        // A fixed height is asked again, in sight or not.
        {"a row out of sight fixed taller",
         [](TableView&, SelfSizing& rows) { rows.fixed[0] = 80; },
         740,
         620,
         {10, 11}},
        {"every row fixed short",
         [](TableView&, SelfSizing& rows) {
             for (int r = 0; r < 12; ++r) rows.fixed[r] = 5;
         },
         60,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto rows = std::make_shared<SelfSizing>();
        auto table = std::make_shared<TableView>(Rect(0, 0, 300, 100));
        table->registerCellClass<TableViewCell>("Cell");
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->reloadData();
        // Scrolled to the end in steps, as a finger does: each row is measured as it comes into sight.
        while (table->contentOffset().y + 100 < table->contentSize().height)
            table->setContentOffset(
                Point{0, std::min(table->contentOffset().y + 50, table->contentSize().height - 100)});
        // The loop reads the content height afresh on each pass because measuring rows can change
        // it. Steps of 50 are shorter than the view, so no row is jumped over, and the end is 12 *
        // 60 - 100 = 620.
        ASSERT_EQ(table->contentOffset().y, 620);

        c.apply(*table, *rows);
        table->beginUpdates();
        // The change made beforehand takes effect here: heights are gathered again and the offset
        // is brought back within the content.
        table->endUpdates();
        EXPECT_EQ(table->contentSize().height, c.contentHeight);
        EXPECT_EQ(table->contentOffset().y, c.offset);
        std::vector<int> shown;
        for (const auto& ip : table->indexPathsForVisibleRows()) shown.push_back(ip.row);
        EXPECT_EQ(shown, c.visibleRows);
    }
}

class Tabs : public CollectionViewDataSource, public CollectionViewDelegate {
  public:
    int count = 5;
    std::vector<int> selected;
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& c, IndexPath) override {
        return c.dequeueReusableCell("CardTypeCell");
    }
    void didSelectItemAt(CollectionView&, IndexPath ip) override { selected.push_back(ip.item()); }
};

TEST(CollectionViewTest, FlowLayoutWrapsItemsIntoLines) {
    auto tabs = std::make_shared<Tabs>();
    auto grid = std::make_shared<CollectionView>(Rect(0, 0, 100, 40));
    grid->registerCellClass<CollectionViewCell>("CardTypeCell");
    grid->setDataSource(tabs);
    grid->setDelegate(tabs);
    grid->setItemSize(Size{30, 30});
    grid->setMinimumInteritemSpacing(5);
    grid->setMinimumLineSpacing(6);
    grid->reloadData();
    // Items start at 0, 35 and 70, and the third ends exactly at the width of 100, which still
    // fits. A fourth would start at 105, so it wraps to y = 30 + 6 = 36.
    EXPECT_EQ(grid->frameForItem(IndexPath::forItem(2, 0)), Rect(70, 0, 30, 30));
    EXPECT_EQ(grid->frameForItem(IndexPath::forItem(3, 0)), Rect(0, 36, 30, 30));
    // Two lines of 30 and one gap of 6 make 66; no spacing follows the last line.
    EXPECT_EQ(grid->contentSize(), (Size{100, 66}));
    EXPECT_EQ(grid->visibleCells().size(), 5u);  // the second line shows its top 4 points

    // selectItem takes the section first, while IndexPath::forItem takes the item first; both name
    // item 4 of section 0 here.
    EXPECT_TRUE(grid->selectItem(0, 4));
    EXPECT_TRUE(grid->cellForItem(IndexPath::forItem(4, 0))->isSelected());
    EXPECT_EQ(tabs->selected, std::vector<int>{4});
}

}  // namespace
