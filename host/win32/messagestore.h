#ifndef PAHOST_WIN32_MESSAGESTORE_H
#define PAHOST_WIN32_MESSAGESTORE_H

#include "host/win32/jsonwriter.h"
#include "host/win32/sampledata.h"

#include <stdint.h>

/*
 * The host's side of the text broadcast message list: starts with the
 * configured messages and follows the panel's reports. An added message with
 * a known id replaces it, a modified unknown one is appended, and deleting an
 * unknown id changes nothing. Texts are UTF-8.
 */
typedef struct StoredMessage
{
    int32_t id;
    char *title;
    char *content;
} StoredMessage;

typedef struct MessageStore
{
    StoredMessage *messages;
    int count;
    int capacity;
} MessageStore;

/* Return 0 when out of memory (the store is then unchanged). */
int messageStoreReset(MessageStore *store, const SampleConfig *config);
int messageStoreAdded(MessageStore *store, int32_t id, const char *title, const char *content);
int messageStoreModified(MessageStore *store, int32_t id, const char *title, const char *content);
void messageStoreDeleted(MessageStore *store, int32_t id);
void messageStoreFree(MessageStore *store);

/* The list as an array member: [{"id":..,"title":..,"content":..},...]. */
void messageStoreWrite(const MessageStore *store, JsonWriter *writer, const char *key);

#endif /* PAHOST_WIN32_MESSAGESTORE_H */
