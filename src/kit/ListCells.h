// ListCells: a list view's visible cells (TableView or CollectionView) brought to the index paths it
// should show, and a cell leaving it; shared by both.
//
// Threading: main queue only, like the views that use it.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "kit/CellReusePool.h"
#include "kit/IndexPath.h"
#include "kit/View.h"

namespace korvanta::kit {

struct ListCells {
    template <class Cell>
    using Visible = std::map<IndexPath, std::shared_ptr<Cell>>;

    // The cell loses its index path and its mark, leaves the list and waits in the pool.
    template <class Cell>
    static void release(const std::shared_ptr<Cell>& cell, CellReusePool<Cell>& pool) {
        cell->indexPath_.reset();
        cell->setSelected(false);
        cell->removeFromSuperview();
        pool.recycle(cell);
    }

    // Releases the visible cells not `wanted`; gives each wanted index path without a cell one from
    // `makeCell` (a plain cell when it has none), marked when it is `selected`, inserted among the
    // list's subviews in index order: before the first later visible cell, else before `trailing`
    // (when it is in the list), else last. `shown(indexPath, cell)` runs as each is added.
    // Returns the index paths added, in order.
    template <class Cell, class MakeCell, class Shown>
    static std::vector<IndexPath> reconcile(View& list, Visible<Cell>& visible,
                                            const std::set<IndexPath>& wanted, CellReusePool<Cell>& pool,
                                            const std::optional<IndexPath>& selected,
                                            const std::shared_ptr<View>& trailing, MakeCell makeCell,
                                            Shown shown) {
        for (auto it = visible.begin(); it != visible.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            auto cell = it->second;
            it = visible.erase(it);
            release(cell, pool);
        }
        std::vector<IndexPath> added;
        for (const auto& ip : wanted) {
            if (visible.count(ip)) continue;
            std::shared_ptr<Cell> cell = makeCell(ip);
            if (!cell) cell = std::make_shared<Cell>();
            cell->indexPath_ = ip;
            cell->attachContentView();
            cell->setSelected(selected == ip);
            std::shared_ptr<View> before;
            for (auto later = visible.upper_bound(ip); later != visible.end(); ++later)
                if (later->second->superview().get() == &list) {
                    before = later->second;
                    break;
                }
            if (!before && trailing && trailing->superview().get() == &list) before = trailing;
            size_t index = list.subviews().size();
            if (before) {
                const auto& subviews = list.subviews();
                index = static_cast<size_t>(std::find(subviews.begin(), subviews.end(), before) -
                                            subviews.begin());
            }
            list.insertSubview(cell, index);
            visible[ip] = cell;
            shown(ip, cell);
            added.push_back(ip);
        }
        return added;
    }
};

}  // namespace korvanta::kit
