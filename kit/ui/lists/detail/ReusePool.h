#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace kit {

class View;

// Puts a new view's widget, hidden, into a container's widget; out of line, so that this header and
// the list headers that hold a pool need no Qt.
void placeHidden(View& view, QWidget* container);

// Views kept for reuse by identifier, and how to make a new one for each identifier.
// T has reuseIdentifier() and prepareForReuse().
template <class T> class ReusePool {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }

    // A pooled view made ready for reuse, else a new one from the factory (`fresh` tells which);
    // null when neither exists.
    std::shared_ptr<T> take(const std::string& identifier, bool& fresh) {
        fresh = false;
        if (auto it = pooled_.find(identifier); it != pooled_.end() && !it->second.empty()) {
            auto view = it->second.back();
            it->second.pop_back();
            view->prepareForReuse();
            return view;
        }
        fresh = true;
        if (auto it = factories_.find(identifier); it != factories_.end() && it->second)
            return it->second();
        return nullptr;
    }

    // What a container's dequeue does: a pooled view, else a new one (from the factory, else the
    // fallback) filed under the identifier, its widget placed hidden in `parent`.
    template <class Fallback>
    std::shared_ptr<T> dequeue(const std::string& identifier, QWidget* parent, Fallback fallback) {
        bool fresh = false;
        auto view = take(identifier, fresh);
        if (!fresh)
            return view;
        if (!view)
            view = fallback();
        view->setReuseIdentifier(identifier);
        placeHidden(*view, parent);
        return view;
    }

    void put(std::shared_ptr<T> view) { pooled_[view->reuseIdentifier()].push_back(std::move(view)); }

    std::size_t pooledCount() const {
        std::size_t n = 0;
        for (auto& [id, views] : pooled_)
            n += views.size();
        return n;
    }

    template <class F> void forEach(F f) const {
        for (auto& [id, views] : pooled_)
            for (auto& view : views)
                f(*view);
    }

    void clear() { pooled_.clear(); }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<T>>> pooled_;
};

} // namespace kit
