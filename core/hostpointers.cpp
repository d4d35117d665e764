/*
 * Turns pointers into int32_t values and back, with 0 standing for null. Depending on
 * PAPANEL_POINTERS_IN_SLOTS the value is the address itself, or a handle into one table shared by
 * its callers, where an entry stays until it is unregistered.
 */
#include "core/hostpointers.h"

#include <mutex>
#include <unordered_map>

namespace {

#if !PAPANEL_POINTERS_IN_SLOTS
struct HandleTable
{
    std::mutex mutex;
    std::unordered_map<int32_t, const void *> pointers;
    int32_t next = 1;
};

HandleTable &handleTable()
{
    static HandleTable table;
    return table;
}
#endif

} // namespace

int32_t HostPointers::registerPointer(const void *pointer)
{
    if (!pointer)
        return 0;
#if PAPANEL_POINTERS_IN_SLOTS
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer));
#else
    HandleTable &table = handleTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.pointers.size() >= 0x7ffffff0u)
        return 0;
    // Hand out positive handles, skipping those still in use after a wrap.
    int32_t handle = table.next;
    // Ends because the size check above leaves some positive numbers free.
    while (table.pointers.count(handle))
        handle = handle == INT32_MAX ? 1 : handle + 1;
    table.next = handle == INT32_MAX ? 1 : handle + 1;
    // Registering the same pointer twice gives two handles, each to be unregistered by itself.
    table.pointers.emplace(handle, pointer);
    return handle;
#endif
}

void HostPointers::unregisterPointer(int32_t handle)
{
#if PAPANEL_POINTERS_IN_SLOTS
    (void)handle;
#else
    if (handle == 0)
        return;
    HandleTable &table = handleTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.pointers.erase(handle);
#endif
}

const void *HostPointers::resolve(int32_t handle)
{
    if (handle == 0)
        return nullptr;
#if PAPANEL_POINTERS_IN_SLOTS
    // Going through uint32_t keeps a value with its top bit set from being sign-extended in a
    // wider uintptr_t.
    return reinterpret_cast<const void *>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
#else
    HandleTable &table = handleTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.pointers.find(handle);
    return it == table.pointers.end() ? nullptr : it->second;
#endif
}
