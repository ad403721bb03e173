#include "kit/foundation/BlockPool.h"
#include "kit/foundation/PoolAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// More blocks than one chunk holds, each distinct, aligned, writable in full; a block given
// back is handed out again before any new one.
TEST(BlockPoolTest, BlocksSpanChunksAndAreReusedOnceGivenBack) {
    constexpr std::size_t size = 1000;
    kit::BlockPool pool(size, 64);
    const std::size_t count = 3 * kit::BlockPool::chunkSize / size;
    std::vector<void*> blocks;
    std::set<std::uintptr_t> starts;
    for (std::size_t i = 0; i < count; ++i) {
        void* block = pool.allocate();
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        std::fill_n(static_cast<unsigned char*>(block), size, static_cast<unsigned char>(i));
        blocks.push_back(block);
        starts.insert(reinterpret_cast<std::uintptr_t>(block));
    }
    EXPECT_EQ(starts.size(), count);
    // No block overlaps the next one in its chunk: each still holds its own byte.
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[size - 1], static_cast<unsigned char>(i)) << i;

    pool.deallocate(blocks[5]);
    pool.deallocate(blocks[9]);
    EXPECT_EQ(pool.allocate(), blocks[9]);
    EXPECT_EQ(pool.allocate(), blocks[5]);
}

// Shared records made through the allocator live and die as made by make_shared, from
// several threads at once, with the last owner on another thread than the maker.
TEST(BlockPoolTest, SharedRecordsThroughTheAllocatorBehaveAsUsual) {
    struct Record {
        std::string text;
        std::vector<int> numbers;
        int* destroyed;
        ~Record() { ++*destroyed; }
    };
    constexpr int perThread = 5000;
    std::vector<int> destroyed(4, 0);
    std::vector<std::shared_ptr<Record>> kept(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &destroyed, &kept] {
            for (int i = 0; i < perThread; ++i) {
                auto record =
                    std::allocate_shared<Record>(kit::PoolAllocator<Record>(), std::string(40, char('a' + t)),
                                                 std::vector<int>{i}, &destroyed[std::size_t(t)]);
                ASSERT_EQ(record->numbers.front(), i);
                if (i == perThread - 1)
                    kept[std::size_t(t)] = record;
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(destroyed[std::size_t(t)], perThread - 1);
        EXPECT_EQ(kept[std::size_t(t)]->text, std::string(40, char('a' + t)));
    }
    std::thread([&kept] { kept.clear(); }).join();
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(destroyed[std::size_t(t)], perThread);
}

} // namespace
