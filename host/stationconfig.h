#ifndef PAHOST_STATIONCONFIG_H
#define PAHOST_STATIONCONFIG_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// The station configuration of the host: what it describes to the panel in the
// three host blocks. Read from a JSON file; every text is kept both as UTF-8
// and in the GB18030 form written into the blocks.
class StationConfig
{
public:
    struct Station
    {
        int32_t number = 0;
        std::string name, nameGb;
        std::string groupNo, groupNoGb;
    };
    struct Zone
    {
        int32_t number = 0;
        std::string name, nameGb;
    };
    struct AudioEntry
    {
        int32_t id = 0;
        std::string name, nameGb;
    };
    struct TextMessage
    {
        int32_t id = 0;
        std::string title, titleGb;
        std::string content, contentGb;
    };

    std::string groupNo, groupNoGb;
    int32_t stationLock = 0;
    int32_t buttonCloseSeconds = 0;
    int32_t uiRefreshMs = 0;
    int32_t broadcastSeconds = 0;
    std::vector<Station> stations;
    std::vector<Zone> zones;
    std::vector<AudioEntry> preRecorded;
    std::vector<AudioEntry> backgroundMusic;
    std::vector<TextMessage> textMessages;

    // The document as read, for writing it back with edited messages.
    nlohmann::ordered_json document;

    // Parses and checks a configuration. On failure returns false and sets
    // error to one line naming the field and the problem.
    static bool parse(const std::string &text, StationConfig &config, std::string &error);

    // The configuration used when no file is given (the shipped sample).
    static const char *sampleText();
};

#endif // PAHOST_STATIONCONFIG_H
