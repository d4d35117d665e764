/*
 * Feeds the window with commands typed or piped into standard input, without blocking the
 * user-interface thread. The reader thread collects lines, HostCommand::parse checks each against
 * the command table, and postLine sends a heap copy as a window message whose number is WM_APP
 * plus the kind. Faulty lines travel the same way with the kind Invalid and an error text, so the
 * window learns of them as well. Only blank lines vanish silently.
 */
#include "host/win32/hostcommand.h"

#include "host/hostoptions.h"

#include <climits>
#include <sstream>

namespace {

const struct
{
    const char *name;
    HostCommand::Kind kind;
    int numbers; // the mouse commands take a button after them
} commands[] = {
        {"close", HostCommand::Close, 0},   {"move", HostCommand::Move, 4},
        {"status", HostCommand::Status, 0}, {"click", HostCommand::Click, 2},
        {"press", HostCommand::Press, 2},   {"release", HostCommand::Release, 2},
        {"show", HostCommand::Show, 0},     {"messages", HostCommand::Messages, 0},
        {"quit", HostCommand::Quit, 0},
};

bool invalid(HostCommand &c, const char *why)
{
    // The result is true because the line did hold a command, if a faulty one; false would make
    // postLine skip it.
    c.kind = HostCommand::Invalid;
    c.error = why;
    return true;
}

bool isMouse(HostCommand::Kind kind)
{
    return kind == HostCommand::Click || kind == HostCommand::Press || kind == HostCommand::Release;
}

// Posts one line; false once the window is gone.
bool postLine(HWND window, const std::string &line, bool overlong)
{
    HostCommand parsed;
    if (!HostCommand::parse(line, parsed))
        return true;
    // The cut line may have parsed as a good command, so the flag overrides whatever the parser
    // found.
    if (overlong)
        invalid(parsed, "line too long");
    HostCommand *command = new HostCommand(parsed);
    // From a successful post on the window owns the object, and it must not be touched here again.
    // A failed post leaves it with us, and the reader goes on only if the window still exists.
    if (!PostMessageW(window, WM_APP + UINT(command->kind), 0, reinterpret_cast<LPARAM>(command))) {
        delete command;
        return IsWindow(window) != 0;
    }
    return true;
}

DWORD WINAPI readCommands(LPVOID parameter)
{
    const HWND window = static_cast<HWND>(parameter);
    // The raw handle, not the C library's stream: a thread blocked in a read
    // of a stream holds its lock, which the library's exit would wait for.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return 0;
    // Further characters up to the line end are dropped, which bounds the memory an endless line
    // can take.
    constexpr size_t MaxLine = 511;
    std::string line;
    bool overlong = false;
    for (;;) {
        char buffer[256];
        DWORD got = 0;
        if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0)
            break;
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                if (line.size() < MaxLine)
                    line += buffer[i];
                else
                    overlong = true;
                continue;
            }
            if (!postLine(window, line, overlong))
                return 0;
            line.clear();
            overlong = false;
        }
    }
    // Input that ends without a line feed still leaves a last command to post.
    if (!line.empty())
        postLine(window, line, overlong);
    return 0;
}

} // namespace

bool HostCommand::parse(const std::string &line, HostCommand &c)
{
    // Starts from the defaults, so no argument or error text of an earlier line survives in a
    // reused object.
    c = HostCommand();
    std::istringstream words(line);
    // Extraction skips white space, a trailing carriage return included, so it fails only when the
    // line has no word.
    if (!(words >> c.name))
        return false;
    const auto *entry = std::begin(commands);
    while (entry != std::end(commands) && c.name != entry->name)
        ++entry;
    if (entry == std::end(commands))
        return invalid(c, "unknown command");
    c.kind = entry->kind;

    std::string word;
    for (int i = 0; i < entry->numbers; ++i) {
        // The numbers may take the full int range here, as screen coordinates can be negative; the
        // limits on a size follow below.
        if (!(words >> word) || !HostOptions::parseInt(word, INT_MIN, INT_MAX, c.args[i]))
            return invalid(c,
                           entry->numbers == 4 ? "expected: move X Y WIDTH HEIGHT"
                                               : "expected: X Y left|right|middle");
    }
    if (c.kind == Move
        && (c.args[2] < 1 || c.args[3] < 1 || c.args[2] > 16384 || c.args[3] > 16384))
        return invalid(c, "width and height must be in 1..16384");
    if (isMouse(c.kind)) {
        // A failed extraction at the end of the line leaves the string as it was, here the Y
        // number. Once cleared, a missing button is an empty word and gives the error.
        word.clear();
        words >> word;
        if (word == "left")
            c.args[2] = Left;
        else if (word == "right")
            c.args[2] = Right;
        else if (word == "middle")
            c.args[2] = Middle;
        else
            return invalid(c, "expected: X Y left|right|middle");
    }
    // Any word left over makes the whole command invalid, as in "quit now".
    if (words >> word)
        return invalid(c, "too many arguments");
    return true;
}

bool HostCommand::startReader(HWND window)
{
    const HANDLE thread = CreateThread(nullptr, 0, readCommands, window, 0, nullptr);
    if (!thread)
        return false;
    // The thread runs on without its handle; it ends by itself when readCommands returns.
    CloseHandle(thread);
    return true;
}
