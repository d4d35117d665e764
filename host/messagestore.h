#ifndef PAHOST_MESSAGESTORE_H
#define PAHOST_MESSAGESTORE_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

class StationConfig;

// The host's side of the text broadcast message list: starts with the
// configured messages and follows the panel's added, modified and deleted
// reports.
class MessageStore
{
public:
    struct Message
    {
        int32_t id = 0;
        std::string title; // UTF-8
        std::string content; // UTF-8
    };

    void reset(const StationConfig &config);

    // A report for an id the list does not hold is still taken: an added
    // message with a known id replaces it, a modified unknown one is appended,
    // and deleting an unknown id changes nothing.
    void added(const Message &message);
    void modified(const Message &message);
    void deleted(int32_t id);

    const std::vector<Message> &messages() const { return m_messages; }
    nlohmann::ordered_json toJson() const;

    // Writes the configuration document with its "textMessages" replaced by
    // the current list, so that the file can be read again with --config.
    bool save(const std::string &path, const nlohmann::ordered_json &document,
              std::string &error) const;

private:
    std::vector<Message> m_messages;
};

#endif // PAHOST_MESSAGESTORE_H
