#pragma once
// Where scene objects and components live: fixed-size slots in 64 KB blocks, one list of free
// slots per size (16-byte steps up to kMaxSize). A freed slot is handed to the next object of its
// size, so a scene's objects sit together in a few blocks instead of among every other heap
// block, and freeing one is a single store into memory its destructor has just touched (no
// allocator headers, no merging with neighbours). Blocks are kept for the objects of later
// scenes. Main thread only, as objects are.
//
// Under AddressSanitizer every object is a heap block of its own, so use after free and leaks
// are still seen object by object.
#include <cstddef>

namespace eng::ObjectPool {

constexpr std::size_t kMaxSize = 1024;  // larger objects are plain heap blocks
constexpr std::size_t kBlockSize = 64 * 1024;

void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;

// Bytes of the slots handed out and not freed (objects larger than kMaxSize not included).
std::size_t BytesInUse();
// Bytes of the blocks the pool holds.
std::size_t BytesReserved();
// False when the pool hands every object to the heap (sanitizer builds).
bool Pooling();

}  // namespace eng::ObjectPool
