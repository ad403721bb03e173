#pragma once

#include "kit/data/DatabaseHandle.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

// Serial access to one SQLite file. `withDatabase` lends the open handle to a closure
// that runs before the call returns; a closure may close the handle, and the next
// closure gets an open one again. Screens close after every load, so the reopen costs
// next to nothing: the handle keeps its SQLite connection underneath (see DatabaseHandle).
class DatabaseQueue {
public:
    // `pathText` is a plain path or the absolute string of a file URL. Nothing when
    // the file cannot be opened; a missing file is never created.
    static std::shared_ptr<DatabaseQueue> create(const std::string& pathText);

    void withDatabase(const std::function<void(DatabaseHandle&)>& work);
    // See DatabaseHandle::setDamageObserver; called on the queue's thread, from inside the
    // closure whose statement found the damage.
    void setDamageObserver(std::function<void(const std::string& message)> observer) {
        handle_->setDamageObserver(std::move(observer));
    }
    const std::string& path() const { return path_; }

    explicit DatabaseQueue(std::string path, std::unique_ptr<DatabaseHandle> handle);

private:
    std::string path_;
    std::unique_ptr<DatabaseHandle> handle_;
    bool inUse_ = false;
};

} // namespace kit
