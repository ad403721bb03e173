/*
 * Lookup helpers over a map from index path to shared view. The lists returned come out in index
 * path order, and they hold copies, so callers may change the map while walking them.
 */
#pragma once

#include "kit/foundation/IndexPath.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// The views a table or collection view has in sight, by index path.
template <class T> using IndexedViews = std::map<IndexPath, std::shared_ptr<T>>;

// Uses find rather than operator[], which would insert a null entry for a missing path.
template <class T> std::shared_ptr<T> viewAt(const IndexedViews<T>& views, const IndexPath& indexPath) {
    auto it = views.find(indexPath);
    return it == views.end() ? nullptr : it->second;
}

template <class T> std::vector<std::shared_ptr<T>> allViews(const IndexedViews<T>& views) {
    std::vector<std::shared_ptr<T>> result;
    for (auto& [path, view] : views)
        result.push_back(view);
    return result;
}

template <class T> std::vector<IndexPath> allPaths(const IndexedViews<T>& views) {
    std::vector<IndexPath> result;
    for (auto& [path, view] : views)
        result.push_back(path);
    return result;
}

// Searches linearly by address, as the map is keyed by path alone.
template <class T> std::optional<IndexPath> pathOf(const IndexedViews<T>& views, const T* view) {
    for (auto& [path, v] : views)
        if (v.get() == view)
            return path;
    return std::nullopt;
}

} // namespace kit
