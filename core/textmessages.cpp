#include "core/textmessages.h"

#include "core/hosttext.h"

#include <algorithm>
#include <cstring>

TextMessages::TextMessages(const QList<PAInfo> &initial)
    : m_records(initial)
{ }

QString TextMessages::title(int index) const
{
    const PAInfo &record = m_records.at(index);
    return HostText::decode(record.title, sizeof record.title);
}

QString TextMessages::content(int index) const
{
    const PAInfo &record = m_records.at(index);
    return HostText::decode(record.content, sizeof record.content);
}

// With 1, 1, 3 in use, candidate 2 is refused at the second entry and 3 at the third, so 4 is the
// first one found free although 2 is unused.
bool TextMessages::isIdFree(int candidate, const QList<int> &sortedIds)
{
    for (int i = 0; i < sortedIds.size(); ++i) {
        const int value = sortedIds.at(i);
        if (candidate < value)
            return true;
        if (i + 1 >= candidate)
            return false;
    }
    return true;
}

int TextMessages::nextId() const
{
    QVector<int> ids;
    ids.reserve(m_records.size());
    for (int i = 0; i < m_records.size(); ++i) {
        if (i != m_marked)
            ids.append(m_records.at(i).id);
    }
    std::sort(ids.begin(), ids.end());
    // The first candidate that isIdFree() finds free, without walking the
    // identifiers for each: the walk of candidate c looks at the first c
    // identifiers at most and finds c free exactly when fewer than c are in
    // use or the c-th of them is above c.
    const int used = ids.size();
    for (int candidate = 1; candidate <= highestId; ++candidate) {
        if (used < candidate || ids.at(candidate - 1) > candidate)
            return candidate;
    }
    return 0;
}

int TextMessages::add(PAInfo &record)
{
    // Set before the append, which copies the record; the caller's own record carries the new
    // identifier too.
    record.id = nextId();
    m_records.append(record);
    return m_records.size() - 1;
}

PAInfo TextMessages::record(const QString &title, const QString &content)
{
    PAInfo record;
    // Clears the bytes that the two texts do not cover, the identifier among them, which stays 0
    // until add() or modify() sets it.
    std::memset(&record, 0, sizeof record);
    HostText::write(title, record.title, int(sizeof record.title));
    HostText::write(content, record.content, int(sizeof record.content));
    return record;
}

int TextMessages::add(const QString &title, const QString &content)
{
    PAInfo added = record(title, content);
    return add(added);
}

int TextMessages::firstWithId(int32_t id) const
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).id == id && i != m_marked)
            return i;
    }
    return -1;
}

int TextMessages::modify(const PAInfo &record)
{
    const int i = firstWithId(record.id);
    if (i < 0)
        return -1;
    PAInfo &entry = m_records[i];
    HostText::copyField(entry.title, record.title, int(sizeof entry.title));
    HostText::copyField(entry.content, record.content, int(sizeof entry.content));
    return i;
}

int TextMessages::modify(int32_t id, const QString &title, const QString &content)
{
    PAInfo changed = record(title, content);
    changed.id = id;
    return modify(changed);
}

bool TextMessages::markForDeletion(int32_t id)
{
    // One mark at a time: a second request is refused until removeMarked() has run.
    if (m_marked >= 0)
        return false;
    m_marked = firstWithId(id);
    return m_marked >= 0;
}

bool TextMessages::isMarked(int index) const
{
    return index >= 0 && index == m_marked;
}

void TextMessages::removeMarked()
{
    const int i = m_marked;
    // Cleared before the removal, as later messages then move down one place and the old index
    // would mark another. Without a mark i is -1, which contains() rejects.
    m_marked = -1;
    if (contains(i))
        m_records.removeAt(i);
}
