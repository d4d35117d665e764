#ifndef PAPANEL_TEXTMESSAGES_H
#define PAPANEL_TEXTMESSAGES_H

#include <papanel/hostinterface.h>

#include <QList>
#include <QString>

// A panel's text broadcast messages: the host's messages to begin with (at
// most the 140 a block holds), then as the operator adds, changes and deletes
// them (each record on its own, so a long list grows without moving it). A
// new message gets the identifier the walk of isIdFree() finds first
// among 1 to 999, or 0 when none is free; every byte of a record that the
// operator does not edit travels unchanged.
//
// Deleting takes two steps, as the host is told before the message leaves:
// markForDeletion() picks the message that goes, removeMarked() removes it.
// In between (the host's call, in which the operator may go on working) the
// marked message counts as gone already: no new message is kept from its
// identifier, and it cannot be changed or deleted again.
class TextMessages
{
public:
    static constexpr int blockCapacity = PA_MAX_TEXT_MESSAGES;
    static constexpr int highestId = 999;

    TextMessages() = default;
    explicit TextMessages(const QList<PAInfo> &initial);

    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const PAInfo &at(int index) const { return m_records.at(index); }
    const QList<PAInfo> &records() const { return m_records; }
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
    // Marks the first message with identifier id as the one to go; false when
    // there is none (or it is marked already).
    bool markForDeletion(int32_t id);
    // Whether the message of index is the one marked.
    bool isMarked(int index) const;
    // Removes the marked message, if it is still there.
    void removeMarked();

private:
    // The first message with identifier id that is not marked, or -1.
    int firstWithId(int32_t id) const;

    QList<PAInfo> m_records;
    // The index of the marked message, or -1. Messages are only appended,
    // changed in place or removed by removeMarked(), so the index holds
    // while the mark does.
    int m_marked = -1;
};

#endif // PAPANEL_TEXTMESSAGES_H
