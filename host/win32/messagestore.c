/*
 * Holds messages in a growable array, each entry owning heap copies of its two texts. Adding,
 * modifying and resetting all go through messageStoreAdded, which overwrites the entry with the
 * same id or appends a new one, so ids stay unique. A store must be zeroed before its first use,
 * since the functions read its count and free its pointers.
 */
#include "host/win32/messagestore.h"

#include <stdlib.h>
#include <string.h>

static char *copyText(const char *text)
{
    const size_t n = strlen(text) + 1;
    char *copy = malloc(n);
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

/* Both copies are made before the old texts are freed, so a failed allocation leaves the entry as
   it was. */
static int setMessage(StoredMessage *m, int32_t id, const char *title, const char *content)
{
    char *t = copyText(title);
    char *c = copyText(content);
    if (!t || !c) {
        free(t);
        free(c);
        return 0;
    }
    free(m->title);
    free(m->content);
    m->id = id;
    m->title = t;
    m->content = c;
    return 1;
}

void messageStoreFree(MessageStore *store)
{
    for (int i = 0; i < store->count; ++i) {
        free(store->messages[i].title);
        free(store->messages[i].content);
    }
    free(store->messages);
    memset(store, 0, sizeof *store);
}

int messageStoreAdded(MessageStore *store, int32_t id, const char *title, const char *content)
{
    for (int i = 0; i < store->count; ++i) {
        if (store->messages[i].id == id)
            return setMessage(&store->messages[i], id, title, content);
    }
    if (store->count == store->capacity) {
        /* Room grows 0, 16, 32, 64 and so on; realloc may move the entries, so pointers to them
           don't outlast an add. */
        const int capacity = store->capacity ? store->capacity * 2 : 16;
        StoredMessage *grown = realloc(store->messages, (size_t)capacity * sizeof *grown);
        if (!grown)
            return 0;
        store->messages = grown;
        store->capacity = capacity;
    }
    StoredMessage *m = &store->messages[store->count];
    /* setMessage frees the old pointers, and memory from realloc is uninitialised, so they must be
       null first. */
    memset(m, 0, sizeof *m);
    if (!setMessage(m, id, title, content))
        return 0;
    ++store->count;
    return 1;
}

int messageStoreModified(MessageStore *store, int32_t id, const char *title, const char *content)
{
    return messageStoreAdded(store, id, title, content);
}

void messageStoreDeleted(MessageStore *store, int32_t id)
{
    /* Packs the remaining entries down in place and in order. kept never passes i, so no unread
       entry is overwritten: deleting id 2 from 1, 2, 3 moves 3 into slot 1. */
    int kept = 0;
    for (int i = 0; i < store->count; ++i) {
        StoredMessage *m = &store->messages[i];
        if (m->id == id) {
            free(m->title);
            free(m->content);
        } else {
            store->messages[kept++] = *m;
        }
    }
    store->count = kept;
}

int messageStoreReset(MessageStore *store, const SampleConfig *config)
{
    /* The new list is built apart, so the old one survives a failure. On success store takes over
       fresh's array, which is why fresh is not freed then. */
    MessageStore fresh;
    memset(&fresh, 0, sizeof fresh);
    for (int i = 0; i < config->textMessageCount; ++i) {
        const SampleMessage *m = &config->textMessages[i];
        if (!messageStoreAdded(&fresh, m->id, m->title.utf8, m->content.utf8)) {
            messageStoreFree(&fresh);
            return 0;
        }
    }
    messageStoreFree(store);
    *store = fresh;
    return 1;
}

void messageStoreWrite(const MessageStore *store, JsonWriter *w, const char *key)
{
    jsonBeginArray(w, key);
    for (int i = 0; i < store->count; ++i) {
        const StoredMessage *m = &store->messages[i];
        jsonBeginObject(w, NULL);
        jsonInt(w, "id", m->id);
        jsonString(w, "title", m->title);
        jsonString(w, "content", m->content);
        jsonEndObject(w);
    }
    jsonEndArray(w);
}
