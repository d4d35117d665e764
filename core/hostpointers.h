#ifndef PAPANEL_HOSTPOINTERS_H
#define PAPANEL_HOSTPOINTERS_H

#include <papanel/hostinterface.h>

#include <cstdint>

// Turns the 4-byte pointer slots of the host blocks into pointers.
//
// On 32-bit builds a slot holds the pointer itself. On 64-bit builds it holds a
// handle given out by RegisterHostPointer(); an unknown handle reads as null.
class HostPointers
{
public:
    static int32_t registerPointer(const void *pointer);
    static void unregisterPointer(int32_t handle);
    static const void *resolve(int32_t handle);

    static CommandCallback command(const PaHostSlot &slot)
    {
        return reinterpret_cast<CommandCallback>(const_cast<void *>(resolve(slot.handle)));
    }
    static TextMessageCallback textMessage(const PaHostSlot &slot)
    {
        return reinterpret_cast<TextMessageCallback>(const_cast<void *>(resolve(slot.handle)));
    }
    static const AudioItem *items(const PaHostSlot &slot)
    {
        return static_cast<const AudioItem *>(resolve(slot.handle));
    }
};

#endif // PAPANEL_HOSTPOINTERS_H
