#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace kit {

// Blocks of one size for the thousands of records that a list makes at once and drops at
// once. They are carved in turn from large chunks, which the system may back with huge
// pages, rather than each asked of the general allocator: a list of ten thousand records
// then costs a handful of page faults instead of one per page, and a block given back is the
// next one handed out. Chunks are kept for the life of the process. Safe from any thread.
class BlockPool {
public:
    BlockPool(std::size_t blockSize, std::size_t alignment);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate();
    void deallocate(void* block);

    // The bytes each chunk holds: 2 MiB, the size of a huge page.
    static constexpr std::size_t chunkSize = std::size_t(2) << 20;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::size_t blockSize_;
    std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::vector<void*> chunks_;
};

} // namespace kit
