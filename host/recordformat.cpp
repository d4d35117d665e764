/*
 * Turns the panel's command and message records into JSON objects, and such objects into single
 * lines of text. command() and message() pick the fields out at the HostLayout offsets, convert GB
 * text to UTF-8 and add the keys in the order they are printed. line() is the separate last step,
 * and no state is kept between calls.
 */
#include "host/recordformat.h"

#include "host/gbtext.h"
#include "host/hostlayout.h"

using Json = nlohmann::ordered_json;

namespace {

// Writes the high half of a byte first: 0x0a 0xff becomes "0aff". The bytes must be unsigned, or
// the shift could give a negative index.
std::string hexBytes(const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0f];
    }
    return out;
}

} // namespace

const char *RecordFormat::typeName(int32_t type)
{
    switch (type) {
    case PA_CMD_PRE_RECORD:
        return "preRecord";
    case PA_CMD_MICROPHONE:
        return "microphone";
    case PA_CMD_MONITOR:
        return "monitor";
    case PA_CMD_BG_MUSIC:
        return "backgroundMusic";
    case PA_CMD_VOLUME:
        return "volume";
    case PA_CMD_FIRE_ALARM:
        return "fireAlarm";
    case PA_CMD_TEXT:
        return "text";
    // command() also stores the number itself under "type", so unknown types can still be told
    // apart.
    default:
        return "unknown";
    }
}

// Both pointers may be null. A null command gives "command": null in place of the command's
// fields, and a null mask gives "mask": null without "maskBytes".
Json RecordFormat::command(const char *callback, const unsigned char *mask,
                           const PaCommand *command, int32_t hostContext)
{
    Json out;
    out["callback"] = callback;
    out["hostContext"] = hostContext;
    if (!command) {
        out["command"] = nullptr;
    } else {
        const int32_t type = HostLayout::getInt32(command, HostLayout::CommandType);
        out["type"] = type;
        out["typeName"] = typeName(type);
        out["value"] = HostLayout::getInt32(command, HostLayout::CommandValue);
        out["playCount"] = HostLayout::getInt32(command, HostLayout::CommandPlayCount);
        out["zoneBits"] = HostLayout::getInt32(command, HostLayout::CommandZoneBits);
    }
    // Placed between the two parts of the command because ordered_json prints keys in the order
    // they were added.
    if (mask) {
        out["mask"] = mask[HostLayout::MaskZoneByte];
        out["maskBytes"] = hexBytes(mask, HostLayout::MaskSize);
    } else {
        out["mask"] = nullptr;
    }
    if (command) {
        out["stationHex"] = HostLayout::getText(command, HostLayout::CommandStationHex,
                                                HostLayout::CommandStationHexSize);
        out["text"] = GbText::toUtf8(
                HostLayout::getText(command, HostLayout::CommandText, HostLayout::CommandTextSize));
        out["marker"] = HostLayout::getInt32(command, HostLayout::CommandMarker);
    }
    return out;
}

Json RecordFormat::message(const char *callback, const PAInfo &message, int32_t hostContext)
{
    Json out;
    out["callback"] = callback;
    out["hostContext"] = hostContext;
    out["id"] = HostLayout::getInt32(&message, HostLayout::InfoId);
    out["title"] = GbText::toUtf8(
            HostLayout::getText(&message, HostLayout::InfoTitle, HostLayout::InfoTitleSize));
    out["content"] = GbText::toUtf8(
            HostLayout::getText(&message, HostLayout::InfoContent, HostLayout::InfoContentSize));
    out["reserved"] =
            hexBytes(reinterpret_cast<const unsigned char *>(&message) + HostLayout::InfoReserved,
                     HostLayout::InfoReservedSize);
    return out;
}

std::string RecordFormat::line(const Json &object)
{
    // Indent -1 leaves out line breaks between elements, and those inside strings are escaped, so
    // the result stays on one line.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}
