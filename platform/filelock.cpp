/*
 * Destruction runs the platform's release(), which closes a file still open.
 */
#include "platform/filelock.h"

FileLock::~FileLock()
{
    release();
}
