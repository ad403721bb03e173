#include "kit/foundation/BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace kit {

BlockPool::BlockPool(std::size_t blockSize, std::size_t alignment) {
    const std::size_t align = std::max(alignment, alignof(FreeBlock));
    blockSize_ = (std::max(blockSize, sizeof(FreeBlock)) + align - 1) / align * align;
}

BlockPool::~BlockPool() {
    for (void* chunk : chunks_)
        std::free(chunk);
}

void* BlockPool::allocate() {
    std::lock_guard lock(mutex_);
    if (free_) {
        FreeBlock* block = free_;
        free_ = block->next;
        return block;
    }
    if (left_ < blockSize_) {
        // Aligned on its own size, so that the system can map the chunk as one huge page;
        // where it cannot (or will not), the advice changes nothing.
        void* chunk = std::aligned_alloc(chunkSize, chunkSize);
        if (!chunk)
            throw std::bad_alloc();
        ::madvise(chunk, chunkSize, MADV_HUGEPAGE);
        chunks_.push_back(chunk);
        next_ = static_cast<char*>(chunk);
        left_ = chunkSize;
    }
    void* block = next_;
    next_ += blockSize_;
    left_ -= blockSize_;
    return block;
}

void BlockPool::deallocate(void* block) {
    if (!block)
        return;
    std::lock_guard lock(mutex_);
    free_ = ::new (block) FreeBlock{free_};
}

} // namespace kit
