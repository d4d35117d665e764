#include "log/logfile.h"

LogFile::~LogFile()
{
    close();
}
