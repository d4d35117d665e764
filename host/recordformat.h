#ifndef PAHOST_RECORDFORMAT_H
#define PAHOST_RECORDFORMAT_H

#include <papanel/hostinterface.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// The host's decoded view of the records the panel hands it, as JSON objects
// (one line each when printed). Records are read at their interface offsets.
class RecordFormat
{
public:
    // "preRecord", "microphone", "monitor", "backgroundMusic", "volume",
    // "fireAlarm", "text", or "unknown".
    static const char *typeName(int32_t type);

    static nlohmann::ordered_json command(const char *callback, const unsigned char *mask,
                                          const PaCommand *command, int32_t hostContext);
    static nlohmann::ordered_json message(const char *callback, const PAInfo &message,
                                          int32_t hostContext);

    // One line of compact JSON; invalid UTF-8 never reaches the output.
    static std::string line(const nlohmann::ordered_json &object);
};

#endif // PAHOST_RECORDFORMAT_H
