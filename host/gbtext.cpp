#include "host/gbtext.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor, closed when the guard goes.
class IconvHandle
{
public:
    IconvHandle(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    { }
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_cd);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

const char Replacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

} // namespace

bool GbText::fromUtf8(const std::string &utf8, std::string &gb18030)
{
    gb18030.clear();
    if (utf8.empty())
        return true;
    IconvHandle cd("GB18030", "UTF-8");
    if (!cd.valid())
        return false;
    std::string in = utf8;
    char *inPtr = &in[0];
    size_t inLeft = in.size();
    // GB18030 never needs more than 4 bytes for a code point, which takes at
    // least one byte of UTF-8.
    std::string out(in.size() * 4 + 4, '\0');
    char *outPtr = &out[0];
    size_t outLeft = out.size();
    if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return false;
    if (iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft) == size_t(-1))
        return false;
    out.resize(out.size() - outLeft);
    gb18030 = out;
    return true;
}

std::string GbText::toUtf8(const std::string &gb18030)
{
    std::string result;
    if (gb18030.empty())
        return result;
    IconvHandle cd("UTF-8", "GB18030");
    if (!cd.valid()) {
        for (char c : gb18030)
            result += (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : Replacement;
        return result;
    }
    std::string in = gb18030;
    char *inPtr = &in[0];
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        result.append(buffer, sizeof buffer - outLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a character cut off at the end): skip one byte.
        result += Replacement;
        ++inPtr;
        --inLeft;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}
