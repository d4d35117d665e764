#include "core/textmessages.h"

#include "core/commandfields.h"
#include "core/hosttext.h"

#include <algorithm>
#include <cstring>

TextMessages::TextMessages(const QVector<PAInfo> &initial)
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
    QList<int> ids;
    ids.reserve(m_records.size());
    for (const PAInfo &record : m_records)
        ids.append(record.id);
    if (ids.size() > 1)
        std::sort(ids.begin(), ids.end());
    for (int candidate = 1; candidate <= highestId; ++candidate) {
        if (isIdFree(candidate, ids))
            return candidate;
    }
    return 0;
}

int TextMessages::add(PAInfo &record)
{
    record.id = nextId();
    m_records.append(record);
    return m_records.size() - 1;
}

PAInfo TextMessages::record(const QString &title, const QString &content)
{
    PAInfo record;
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

int TextMessages::modify(const PAInfo &record)
{
    for (int i = 0; i < m_records.size(); ++i) {
        PAInfo &entry = m_records[i];
        if (entry.id != record.id)
            continue;
        CommandFields::copyTextField(entry.title, record.title, int(sizeof entry.title));
        CommandFields::copyTextField(entry.content, record.content, int(sizeof entry.content));
        return i;
    }
    return -1;
}

int TextMessages::modify(int32_t id, const QString &title, const QString &content)
{
    PAInfo changed = record(title, content);
    changed.id = id;
    return modify(changed);
}

int TextMessages::removeFirst(int32_t id)
{
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).id == id) {
            m_records.removeAt(i);
            return i;
        }
    }
    return -1;
}
