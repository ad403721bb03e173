#include "kit/data/DatabaseQueue.h"

#include "kit/foundation/URL.h"

#include <stdexcept>

namespace kit {

namespace {
// A file URL in text form names the file at its decoded path; anything else is a path.
std::optional<std::string> pathFromText(const std::string& text) {
    if (text.rfind("file:", 0) == 0) {
        auto url = URL::fromString(text);
        if (!url || url->path().empty())
            return std::nullopt;
        return url->path();
    }
    return text;
}
} // namespace

std::shared_ptr<DatabaseQueue> DatabaseQueue::create(const std::string& pathText) {
    auto path = pathFromText(pathText);
    if (!path || path->empty())
        return nullptr;
    auto handle = DatabaseHandle::open(*path);
    if (!handle)
        return nullptr;
    return std::make_shared<DatabaseQueue>(*path, std::move(handle));
}

DatabaseQueue::DatabaseQueue(std::string path, std::unique_ptr<DatabaseHandle> handle)
    : path_(std::move(path)), handle_(std::move(handle)) {}

void DatabaseQueue::withDatabase(const std::function<void(DatabaseHandle&)>& work) {
    // Database work never nests; a nested call would interleave statements on one connection.
    if (inUse_)
        throw std::logic_error("withDatabase called from inside withDatabase");
    if (!handle_->isOpen())
        handle_->reopen();
    inUse_ = true;
    try {
        work(*handle_);
    } catch (...) {
        inUse_ = false;
        throw;
    }
    inUse_ = false;
}

} // namespace kit
