#include "Classes.h"

#include "CodePage.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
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
    errno = EINVAL;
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

namespace {
// A name of our own beside the file, for the new contents until they are
// whole; made with the mode the file has (or, for a new one, the umask's).
int CreateBeside(const std::string& path, mode_t mode, std::string& made)
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".new";
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}
}  // namespace

bool WriteWholeFile(const AnsiString& fileName, std::string_view contents)
{
    // The file is replaced only once the new contents are whole on disk: a
    // write that fails part-way (a full disk) leaves the old file as it was.
    // What stands in its place is looked at first, without waiting: only a
    // regular file we may write, or none, is replaced.
    std::string path = win::AnsiToUtf8(fileName.view());
    mode_t mode = 0666;
    bool existing = false;
    struct stat st {};
    const int old = OpenRegularFile(fileName, O_WRONLY);
    if (old >= 0) {
        existing = ::fstat(old, &st) == 0;
        ::close(old);
        if (!existing) return false;
        mode = st.st_mode & 07777;
        // a link to the file: the file is replaced, the link stays
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    } else if (errno != ENOENT) {
        return false;
    }

    std::string made;
    const int fd = CreateBeside(path, mode, made);
    if (fd < 0) return false;
    bool ok = true;
    if (existing) {
        ok = ::fchmod(fd, mode) == 0;
        (void)!::fchown(fd, st.st_uid, st.st_gid);  // only a privileged writer can keep another's ownership
    }
    for (size_t done = 0; ok && done < contents.size();) {
        const ssize_t wrote = ::write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        ok = wrote > 0;
        if (ok) done += size_t(wrote);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(made.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(made.c_str());
    return ok;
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
