#include "Classes.h"

#include "CodePage.h"
#include "SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TComponent::TComponent(TComponent* Owner) : owner_(Owner)
{
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) delete components_.back();  // each removes itself
}

void TComponent::Remove(TComponent* child)
{
    components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    for (TComponent* c : components_)
        if (c->Name() == name) return c;
    return nullptr;
}

int TStrings::Add(const AnsiString& s)
{
    int index = Count();
    Insert(index, s);
    return index;
}

void TStrings::AddStrings(const TStrings& strings)
{
    for (int i = 0; i < strings.Count(); ++i) Add(strings.Strings(i));
}

AnsiString TStrings::Text() const
{
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        text += Strings(i).str();
        text += "\r\n";
    }
    return AnsiString(std::move(text));
}

void TStrings::SetText(const AnsiString& text)
{
    Clear();
    std::string_view s = text.view();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            Add(AnsiString(s.substr(start, i - start)));
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < s.size()) Add(AnsiString(s.substr(start)));
}

void TStrings::LoadFromFile(const AnsiString& fileName)
{
    std::string contents;
    if (!ReadWholeFile(fileName, contents))
        throw Exception("Cannot open file \"" + fileName + "\"");
    SetText(AnsiString(NormalizeLineBreaks(contents)));
}

void TStrings::SaveToFile(const AnsiString& fileName) const
{
    if (!WriteWholeFile(fileName, Text().view()))
        throw Exception("Cannot create file \"" + fileName + "\"");
}

void TStringList::Insert(int index, const AnsiString& s)
{
    items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index)
{
    if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

namespace {
// A named pipe or a device in a file's place could hold its reader or writer
// for ever, so the name is opened without waiting and anything but a regular
// file is refused (and closed again). -1 when it can't be opened or is refused.
int OpenRegularFile(const AnsiString& fileName, int flags)
{
    const int fd = ::open(win::AnsiToUtf8(fileName.view()).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
    ::close(fd);
    return -1;
}
}  // namespace

bool ReadWholeFile(const AnsiString& fileName, std::string& contents)
{
    const int fd = OpenRegularFile(fileName, O_RDONLY);
    if (fd < 0) return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::string read;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        read.append(block, size_t(got));
    }
    contents = std::move(read);
    return true;
}

bool WriteWholeFile(const AnsiString& fileName, std::string_view contents)
{
    // A regular file, or one made new, is emptied only once it is known to be one.
    const int fd = OpenRegularFile(fileName, O_WRONLY | O_CREAT);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, 0) == 0;
    for (size_t done = 0; ok && done < contents.size();) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += size_t(wrote);
    }
    return ::close(fd) == 0 && ok;
}

std::string NormalizeLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += c;
        }
    }
    return out;
}
