#pragma once
// The C heap's settings for the whole program, applied once at start-up (before main, from the
// translation unit that replaces operator new, so every program of the project gets them: the
// game, the tests and the benchmarks alike).
//
// A scene load makes and frees a few hundred thousand small blocks (the parsed document). With
// glibc's default fast bins, freeing them queues them up and a later large free or allocation
// merges the whole queue at once (malloc_consolidate: 11% of a 1,000-object load, 16% of a
// 10,000-object one, and growing with the queue); without fast bins each block is merged as it
// is freed. The trim settings keep a load's memory between loads instead of handing it back
// to the system and faulting it in again on the next load.
namespace eng::HeapSettings {

// Applies the settings (safe to call more than once). False when this C library has no such
// settings (not glibc, or a sanitizer's allocator that ignores them).
bool Apply();

}  // namespace eng::HeapSettings
