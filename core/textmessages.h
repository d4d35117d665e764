#ifndef PAPANEL_TEXTMESSAGES_H
#define PAPANEL_TEXTMESSAGES_H

#include <papanel/hostinterface.h>

#include <QList>
#include <QString>
#include <QVector>

// A panel's text broadcast messages: the host's messages to begin with (at
// most the 140 a block holds), then as the operator adds, changes and deletes
// them. A new message gets the identifier the walk of isIdFree() finds first
// among 1 to 999, or 0 when none is free; every byte of a record that the
// operator does not edit travels unchanged.
class TextMessages
{
public:
    static constexpr int blockCapacity = PA_MAX_TEXT_MESSAGES;
    static constexpr int highestId = 999;

    TextMessages() = default;
    explicit TextMessages(const QVector<PAInfo> &initial);

    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const PAInfo &at(int index) const { return m_records.at(index); }
    const QVector<PAInfo> &records() const { return m_records; }
    bool contains(int index) const { return index >= 0 && index < m_records.size(); }
    QString title(int index) const;
    QString content(int index) const;

    // Whether candidate is free, walking the identifiers in use sorted
    // ascending. For distinct positive identifiers this is the smallest unused
    // one; duplicates and identifiers below 1 (both can come from the host)
    // make the walk pass over free numbers.
    static bool isIdFree(int candidate, const QList<int> &sortedIds);
    // The identifier the next new message gets.
    int nextId() const;

    // A zeroed record with the editor's texts written in, each cut on a
    // character boundary to fit its field with the terminator.
    static PAInfo record(const QString &title, const QString &content);

    // Gives record the next identifier, appends a copy of it and returns its
    // index.
    int add(PAInfo &record);
    // A new message from the editor's texts (record()).
    int add(const QString &title, const QString &content);
    // The first message with record's identifier takes its title and content
    // (as NUL-terminated texts) and keeps every other byte. Its index, or -1
    // when no message has that identifier.
    int modify(const PAInfo &record);
    // The same with the editor's texts for message id.
    int modify(int32_t id, const QString &title, const QString &content);
    // Removes the first message with identifier id; its index, or -1.
    int removeFirst(int32_t id);

private:
    QVector<PAInfo> m_records;
};

#endif // PAPANEL_TEXTMESSAGES_H
