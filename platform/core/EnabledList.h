#pragma once
// The enabled instances of one component type, in the order they were enabled (cameras, lights,
// renderers, canvases...). Adding and removing are O(1): a removed entry is blanked and the
// list closes up the next time it is read, so readers see the enable order without gaps.
// Readers must not enable or disable members while they walk the list.
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace eng {

template <class T>
class EnabledList {
 public:
  // Adds `item` at the end unless it is listed already.
  void Add(T* item) {
    if (!item || index_.count(item)) return;
    // Close up the holes before the list would grow: a list nobody reads (a headless run's
    // outlines) would otherwise grow with every enable and take a new block at each new high.
    if (holes_ && items_.size() == items_.capacity()) Compact();
    if (spare_.empty()) {
      index_.emplace(item, items_.size());
    } else {
      // A node of an earlier removal: switching highlights on and off allocates nothing.
      auto node = std::move(spare_.back());
      spare_.pop_back();
      node.key() = item;
      node.mapped() = items_.size();
      index_.insert(std::move(node));
    }
    items_.push_back(item);
  }
  // Forgets `item` (nothing when it is not listed).
  void Remove(const T* item) {
    auto it = index_.find(item);
    if (it == index_.end()) return;
    items_[it->second] = nullptr;
    spare_.push_back(index_.extract(it));
    ++holes_;
  }
  bool Contains(const T* item) const { return index_.count(item) != 0; }
  // The listed items in enable order.
  const std::vector<T*>& items() const {
    if (holes_) Compact();
    return items_;
  }
  size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  void Clear() {
    items_.clear();
    index_.clear();
    spare_.clear();
    holes_ = 0;
  }

 private:
  void Compact() const {
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
      if (!items_[r]) continue;
      items_[w] = items_[r];
      index_[items_[w]] = w;
      ++w;
    }
    items_.resize(w);
    holes_ = 0;
  }

  mutable std::vector<T*> items_;
  mutable std::unordered_map<const T*, size_t> index_;
  mutable size_t holes_ = 0;
  std::vector<typename std::unordered_map<const T*, size_t>::node_type> spare_;  // removed nodes, reused
};

}  // namespace eng
