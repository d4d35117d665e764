/*
 * A 32-bit Windows host's view of <papanel/hostinterface.h>, compiled as C and as
 * C++ by .ci/check-windows.sh: the slots take the typed pointers themselves and
 * every pointer and slot is 4 bytes wide. The layout checks of the header run
 * on the same compile.
 */
#include <papanel/hostinterface.h>

PA_STATIC_ASSERT(PAPANEL_POINTERS_IN_SLOTS == 1, "a 32-bit host writes pointers into the slots");
PA_STATIC_ASSERT(sizeof(void *) == 4, "32-bit target");
PA_STATIC_ASSERT(sizeof(CommandCallback) == 4, "CommandCallback fits a slot");
PA_STATIC_ASSERT(sizeof(TextMessageCallback) == 4, "TextMessageCallback fits a slot");
PA_STATIC_ASSERT(sizeof(PaBool) == 1, "ShowDialog returns one byte");

static int lastContext;

static void PA_CDECL onCommand(const unsigned char *selectionMask, PaCommand *command,
                               int hostContext)
{
    lastContext = hostContext + selectionMask[PA_SELECTION_MASK_ZONE_BYTE] + command->type;
}

static void PA_CDECL onTextMessage(PAInfo message, int hostContext)
{
    lastContext = hostContext + message.id;
}

static const AudioItem catalogue[2] = {{1, "one"}, {2, "two"}};

void hostProbeFill(StationConfigBlock *stations, AudioConfigBlock *audio);

void hostProbeFill(StationConfigBlock *stations, AudioConfigBlock *audio)
{
    CommandCallback command = onCommand;
    TextMessageCallback textMessage = onTextMessage;
    stations->startCommand.command = command;
    stations->stopCommand.command = onCommand;
    stations->textMessageAdded.textMessage = textMessage;
    stations->textMessageModified.textMessage = onTextMessage;
    stations->textMessageDeleted.textMessage = 0;
    audio->preRecordCount = 2;
    audio->preRecordItems.items = catalogue;
    /* The handle form, which a host can use on every build. */
    audio->bgMusicCount = 2;
    audio->bgMusicItems.handle = RegisterHostPointer(catalogue);
}
