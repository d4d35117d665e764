/*
 * Keeps the host's copy of the text messages as a list searched by id. reset() fills it from the
 * configuration, the panel's reports then change it, and save() puts it back into the
 * configuration document.
 */
#include "host/messagestore.h"

#include "host/hostsystem.h"
#include "host/stationconfig.h"

#include <algorithm>

using Json = nlohmann::ordered_json;

void MessageStore::reset(const StationConfig &config)
{
    m_messages.clear();
    for (const StationConfig::TextMessage &m : config.textMessages)
        m_messages.push_back(Message{m.id, m.title, m.content});
}

void MessageStore::added(const Message &message)
{
    // A known id is overwritten in place, so the order stays: with ids 1, 2, 3 a new 2 remains
    // second.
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
    // Starting from an array writes an empty list as [] and not as null, which StationConfig would
    // refuse.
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
    // Works on a copy, so the other fields of document are written back too; anything but an
    // object is replaced by an empty one.
    Json out = document.is_object() ? document : Json::object();
    out["textMessages"] = toJson();
    const std::string text = out.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
    return HostSystem::replaceFile(path, text, error);
}
