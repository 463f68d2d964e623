// CellReusePool: cell factories by reuse identifier and the cells waiting to be reused, shared by
// tables and collections.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvanta::kit {

// `Cell` offers reuseIdentifier(), setReuseIdentifier(std::string) and prepareForReuse().
template <typename Cell>
class CellReusePool {
  public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
        waiting_.erase(identifier);
    }
    bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) != 0; }

    // A waiting cell of that identifier, prepared for reuse, else a new one; null for an
    // identifier nobody registered.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        if (auto it = waiting_.find(identifier); it != waiting_.end() && !it->second.empty()) {
            auto cell = std::move(it->second.back());
            it->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto f = factories_.find(identifier);
        if (f == factories_.end() || !f->second) return nullptr;
        auto cell = f->second();
        if (cell) cell->setReuseIdentifier(identifier);
        return cell;
    }

    void recycle(std::shared_ptr<Cell> cell) {
        if (cell && isRegistered(cell->reuseIdentifier()))
            waiting_[cell->reuseIdentifier()].push_back(std::move(cell));
    }

  private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<Cell>>> waiting_;
};

}  // namespace korvanta::kit
