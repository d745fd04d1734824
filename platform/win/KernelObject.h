// The objects behind HANDLE values (inside the layer only).
//
// A handle is the address of a heap object registered in a table; the table
// holds it by shared_ptr so a call that looked it up keeps it alive even if
// another thread closes the handle meanwhile, and a stale or foreign value is
// told apart from a live handle instead of being dereferenced.
#pragma once
#include "WinTypes.h"

#include <memory>

namespace win {

// A file descriptor owned by its holder.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;

    // The descriptor a child gets as a standard stream; -1 when there is none.
    virtual int Descriptor() const { return -1; }
    // Reading and writing, as each kind of object does them; both set the
    // last error on failure.
    virtual bool Read(void* buffer, DWORD size, DWORD* done);
    virtual bool Write(const void* buffer, DWORD size, DWORD* done);

    // Waiting: whether the object can be waited for, whether it is signalled
    // now (never blocks; an auto-reset event is reset by saying yes), and a
    // descriptor poll() watches for the change (-1: must be asked again).
    virtual bool Waitable() const { return false; }
    virtual bool TakeSignal() { return false; }
    virtual int PollDescriptor() const { return -1; }

    // False for objects that live as long as the process (its own standard
    // streams): closing their handle leaves them be.
    virtual bool Closable() const { return true; }
};

// A descriptor as a file: the process's standard streams, a pipe's write end.
class DescriptorObject : public KernelObject {
public:
    DescriptorObject(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~DescriptorObject() override;

    int Descriptor() const override { return fd_; }
    bool Read(void* buffer, DWORD size, DWORD* done) override;
    bool Write(const void* buffer, DWORD size, DWORD* done) override;
    bool Closable() const override { return owned_; }

private:
    int fd_;
    bool owned_;
};

// Registers a new object and gives its handle.
HANDLE AddObject(std::shared_ptr<KernelObject> object);

// The live object of a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> FindObject(HANDLE handle);

template <class T>
std::shared_ptr<T> FindObjectOf(HANDLE handle);

}  // namespace win

#include "LastError.h"

template <class T>
std::shared_ptr<T> win::FindObjectOf(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(FindObject(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}
