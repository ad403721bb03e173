#pragma once

#include "kit/foundation/BlockPool.h"

#include <cstddef>
#include <new>

namespace kit {

// An allocator that takes single objects of a type from a pool of that type's own (see
// BlockPool), for std::allocate_shared: the shared record and its count then live in one
// pooled block. Arrays go to the general allocator.
template <class T> class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n == 1)
            return static_cast<T*>(pool().allocate());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }

    void deallocate(T* p, std::size_t n) {
        if (n == 1)
            pool().deallocate(p);
        else
            ::operator delete(p, std::align_val_t(alignof(T)));
    }

    template <class U> bool operator==(const PoolAllocator<U>&) const { return true; }

private:
    // Never destroyed: records may outlive the statics of the process at its exit.
    static BlockPool& pool() {
        static BlockPool* pool = new BlockPool(sizeof(T), alignof(T));
        return *pool;
    }
};

} // namespace kit
