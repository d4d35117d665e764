/*
 * Gives the panel five plain functions to call and forwards each call to one of two std::function
 * objects in a single static Connection. The functions add what the receiver could not tell
 * otherwise: start or stop, or the kind of report. A driver connects before it expects calls, and
 * connecting again replaces both objects.
 */
#include "hostfunctions.h"

#include "invariantchecker.h"

#include <papanel/hostinterface.h>

#include <utility>

namespace {

struct Connection
{
    HostFunctions::Command command;
    HostFunctions::Message message;
};

Connection &connection()
{
    static Connection c;
    return c;
}

void hostStart(const unsigned char *mask, PaCommand *command, int32_t context)
{
    // The test is needed because calling an empty std::function throws.
    if (const auto &f = connection().command)
        f(true, mask, command, context);
}

void hostStop(const unsigned char *mask, PaCommand *command, int32_t context)
{
    if (const auto &f = connection().command)
        f(false, mask, command, context);
}

void hostAdded(PAInfo message, int32_t context)
{
    // The record arrived by value, so its address is good only during this call; a receiver that
    // keeps it must copy.
    if (const auto &f = connection().message)
        f(InvariantChecker::Added, &message, context);
}

void hostModified(PAInfo message, int32_t context)
{
    if (const auto &f = connection().message)
        f(InvariantChecker::Modified, &message, context);
}

void hostDeleted(PAInfo message, int32_t context)
{
    if (const auto &f = connection().message)
        f(InvariantChecker::Deleted, &message, context);
}

// Checked against the header's function types.
constexpr CommandCallback startFunction = &hostStart;
constexpr CommandCallback stopFunction = &hostStop;
constexpr TextMessageCallback addedFunction = &hostAdded;
constexpr TextMessageCallback modifiedFunction = &hostModified;
constexpr TextMessageCallback deletedFunction = &hostDeleted;

// The order must match the slots in HostConfig::writeFunctions, whose flags 0 and 1 mean commands
// and 2 to 4 messages.
const void *const functions[5] = {reinterpret_cast<const void *>(startFunction),
                                  reinterpret_cast<const void *>(stopFunction),
                                  reinterpret_cast<const void *>(addedFunction),
                                  reinterpret_cast<const void *>(modifiedFunction),
                                  reinterpret_cast<const void *>(deletedFunction)};

} // namespace

const void *const *HostFunctions::table()
{
    return functions;
}

void HostFunctions::connect(Command command, Message message)
{
    connection() = Connection{std::move(command), std::move(message)};
}

void HostFunctions::disconnect()
{
    connection() = Connection();
}
