/*
 * Turns the JSON text of a station configuration into a checked StationConfig. parse() reads the
 * text into a document, and readConfig() walks through it from the group number to the text
 * messages, using small helpers that check presence, type, range and encoded size. The first check
 * that fails throws a ConfigError with the field's path, which ends the walk. The caller therefore
 * gets either a complete configuration with its document or the default one with an error text.
 */
#include "host/stationconfig.h"

#include "host/gbtext.h"
#include "host/hostlayout.h"
#include "host/samplestation.h"

#include <limits>
#include <set>

using Json = nlohmann::ordered_json;

namespace {

// Thrown only inside this file, from the checks to parse(), which turns it
// into the error text.
struct ConfigError
{
    std::string path;
    std::string problem;
};

// type_name() says "number" for integers and fractions alike, so they are told apart here;
// otherwise 1.5 in an integer field would only be reported as "number".
std::string typeName(const Json &value)
{
    if (value.is_number_integer())
        return "integer";
    if (value.is_number_float())
        return "number with a fraction";
    return value.type_name();
}

// Builds the field names for errors: "timing" and "uiRefreshMs" give "timing.uiRefreshMs", while
// an empty path stands for the top level and adds no dot.
std::string member(const std::string &path, const char *key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

// The result refers into object and must not outlive it. On a value that is not an object find()
// returns end(), and the field would be called missing, so callers run expectObject() first.
const Json &require(const Json &object, const std::string &path, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw ConfigError{member(path, key), "missing field"};
    return *it;
}

void expectObject(const Json &value, const std::string &path)
{
    if (!value.is_object())
        throw ConfigError{path.empty() ? std::string("top level") : path,
                          "wrong type (" + typeName(value) + ", expected an object)"};
}

int32_t readInt(const Json &object, const std::string &path, const char *key)
{
    const Json &value = require(object, path, key);
    if (!value.is_number_integer())
        throw ConfigError{member(path, key),
                          "wrong type (" + typeName(value) + ", expected an integer)"};
    // The parser stores a number without a minus sign as unsigned. Read as int64_t,
    // 18446744073709551615 would become -1 and pass, so it is compared as uint64_t. 2147483648 is
    // refused here, and -2147483649 in the branch below.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            throw ConfigError{member(path, key), "out of range for a 32-bit integer"};
    } else {
        const int64_t v = value.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            throw ConfigError{member(path, key), "out of range for a 32-bit integer"};
    }
    return static_cast<int32_t>(value.get<int64_t>());
}

// Reads a text field and its GB18030 form, which must fit into a character
// field of fieldSize bytes together with its terminating NUL.
void readText(const Json &object, const std::string &path, const char *key, size_t fieldSize,
              std::string &utf8, std::string &gb)
{
    const Json &value = require(object, path, key);
    if (!value.is_string())
        throw ConfigError{member(path, key),
                          "wrong type (" + typeName(value) + ", expected a string)"};
    utf8 = value.get<std::string>();
    if (!GbText::fromUtf8(utf8, gb))
        throw ConfigError{member(path, key), "cannot be written in GB18030"};
    // The limit counts encoded bytes, not characters: in a field of 16 bytes seven two-byte
    // characters (14) fit, while eight (16) leave no room for the NUL.
    if (gb.size() >= fieldSize)
        throw ConfigError{member(path, key),
                          "too long for its field (" + std::to_string(gb.size())
                                  + " bytes in GB18030, at most " + std::to_string(fieldSize - 1)
                                  + ")"};
}

// Returns null only when the key is absent; a value that is present must be an array, so a JSON
// null is an error. The bare key serves as the error path, which suits top-level arrays.
const Json *optionalArray(const Json &object, const char *key, size_t maxEntries)
{
    const auto it = object.find(key);
    if (it == object.end())
        return nullptr;
    if (!it->is_array())
        throw ConfigError{key, "wrong type (" + typeName(*it) + ", expected an array)"};
    if (it->size() > maxEntries)
        throw ConfigError{key,
                          "more than " + std::to_string(maxEntries) + " entries ("
                                  + std::to_string(it->size()) + ")"};
    return &*it;
}

const Json &requiredArray(const Json &object, const char *key, size_t maxEntries)
{
    // Called only for its exception: once the key exists, optionalArray() cannot return null. An
    // empty array passes.
    require(object, std::string(), key);
    return *optionalArray(object, key, maxEntries);
}

std::string entryPath(const char *key, size_t index)
{
    return std::string(key) + "[" + std::to_string(index) + "]";
}

void readAudio(const Json &root, const char *key, std::vector<StationConfig::AudioEntry> &out)
{
    // No table size applies to these lists here; the bound keeps the number of entries within an
    // int32_t.
    const Json *array = optionalArray(root, key, size_t(std::numeric_limits<int32_t>::max()));
    if (!array)
        return;
    for (size_t i = 0; i < array->size(); ++i) {
        const Json &entry = (*array)[i];
        const std::string path = entryPath(key, i);
        expectObject(entry, path);
        StationConfig::AudioEntry item;
        item.id = readInt(entry, path, "id");
        readText(entry, path, "name", HostLayout::AudioItemNameSize, item.name, item.nameGb);
        out.push_back(item);
    }
}

void readConfig(const Json &root, StationConfig &config)
{
    expectObject(root, std::string());

    readText(root, std::string(), "groupNo", HostLayout::AudioGroupNoSize, config.groupNo,
             config.groupNoGb);

    // A boolean becomes 1 or 0, and an integer in the 32-bit range is kept as given, so 2 stays 2.
    const Json &lock = require(root, std::string(), "stationLock");
    if (lock.is_boolean())
        config.stationLock = lock.get<bool>() ? 1 : 0;
    else if (lock.is_number_integer())
        config.stationLock = readInt(root, std::string(), "stationLock");
    else
        throw ConfigError{"stationLock", "wrong type (" + typeName(lock) + ", expected a boolean)"};

    const Json &timing = require(root, std::string(), "timing");
    expectObject(timing, "timing");
    config.buttonCloseSeconds = readInt(timing, "timing", "buttonCloseSeconds");
    config.uiRefreshMs = readInt(timing, "timing", "uiRefreshMs");
    config.broadcastSeconds = readInt(timing, "timing", "broadcastSeconds");
    if (config.uiRefreshMs < 0)
        throw ConfigError{"timing.uiRefreshMs", "must not be negative"};

    const Json &stations = requiredArray(root, "stations", HostLayout::MaxStations);
    for (size_t i = 0; i < stations.size(); ++i) {
        const Json &entry = stations[i];
        const std::string path = entryPath("stations", i);
        expectObject(entry, path);
        StationConfig::Station station;
        station.number = readInt(entry, path, "number");
        readText(entry, path, "name", HostLayout::StationNameSize, station.name, station.nameGb);
        readText(entry, path, "groupNo", HostLayout::StationGroupNoSize, station.groupNo,
                 station.groupNoGb);
        config.stations.push_back(station);
    }

    const Json &zones = requiredArray(root, "zones", HostLayout::MaxZones);
    for (size_t i = 0; i < zones.size(); ++i) {
        const Json &entry = zones[i];
        const std::string path = entryPath("zones", i);
        expectObject(entry, path);
        StationConfig::Zone zone;
        zone.number = readInt(entry, path, "number");
        readText(entry, path, "name", HostLayout::ZoneNameSize, zone.name, zone.nameGb);
        config.zones.push_back(zone);
    }

    readAudio(root, "preRecorded", config.preRecorded);
    readAudio(root, "backgroundMusic", config.backgroundMusic);

    const Json *messages = optionalArray(root, "textMessages", HostLayout::MaxTextMessages);
    std::set<int32_t> ids;
    for (size_t i = 0; messages && i < messages->size(); ++i) {
        const Json &entry = (*messages)[i];
        const std::string path = entryPath("textMessages", i);
        expectObject(entry, path);
        StationConfig::TextMessage message;
        message.id = readInt(entry, path, "id");
        // Ids must be unique because MessageStore finds its messages by id. The ids 3, 5, 3 fail
        // at "textMessages[2].id".
        if (!ids.insert(message.id).second)
            throw ConfigError{path + ".id", "duplicate message id " + std::to_string(message.id)};
        readText(entry, path, "title", HostLayout::InfoTitleSize, message.title, message.titleGb);
        readText(entry, path, "content", HostLayout::InfoContentSize, message.content,
                 message.contentGb);
        config.textMessages.push_back(message);
    }
}

} // namespace

bool StationConfig::parse(const std::string &text, StationConfig &config, std::string &error)
{
    // Clears what an earlier parse left, as readConfig() appends to the lists.
    config = StationConfig();
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::exception &e) {
        error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    try {
        readConfig(root, config);
    } catch (const ConfigError &e) {
        error = e.path + ": " + e.problem;
        // readConfig() may have filled part of config before it threw, so that part is dropped.
        config = StationConfig();
        return false;
    }
    // Moved only now, since readConfig() works with references into root. The fields of config
    // hold copies and are not affected.
    config.document = std::move(root);
    return true;
}

const char *StationConfig::sampleText()
{
    return SampleStationJson;
}
