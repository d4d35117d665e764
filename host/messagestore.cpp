#include "host/messagestore.h"

#include "host/stationconfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

using Json = nlohmann::ordered_json;

void MessageStore::reset(const StationConfig &config)
{
    m_messages.clear();
    for (const StationConfig::TextMessage &m : config.textMessages)
        m_messages.push_back(Message{m.id, m.title, m.content});
}

void MessageStore::added(const Message &message)
{
    for (Message &m : m_messages) {
        if (m.id == message.id) {
            m = message;
            return;
        }
    }
    m_messages.push_back(message);
}

void MessageStore::modified(const Message &message)
{
    added(message);
}

void MessageStore::deleted(int32_t id)
{
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [id](const Message &m) { return m.id == id; }),
                     m_messages.end());
}

Json MessageStore::toJson() const
{
    Json list = Json::array();
    for (const Message &m : m_messages) {
        Json entry;
        entry["id"] = m.id;
        entry["title"] = m.title;
        entry["content"] = m.content;
        list.push_back(entry);
    }
    return list;
}

bool MessageStore::save(const std::string &path, const Json &document, std::string &error) const
{
    Json out = document.is_object() ? document : Json::object();
    out["textMessages"] = toJson();
    const std::string text = out.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";

    // Write beside the target and rename, so a failed write never leaves a
    // half-written file in place of the old one.
    const std::string temporary = path + ".tmp";
    FILE *file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = temporary + ": write failed";
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
