// Base classes of the component library: objects, owned components, events
// and string lists.
#pragma once
#include "AnsiString.h"

#include <functional>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Shift state of a key event: the library reports these three only.
using TShiftState = unsigned;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;
using TKeyEvent = std::function<void(TObject* Sender, unsigned short& Key, TShiftState Shift)>;

// A component owns the components created with it as owner and destroys
// them with itself, the last created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& name) { name_ = name; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const { return components_[size_t(index)]; }
    TComponent* FindComponent(const AnsiString& name) const;

protected:
    void DestroyComponents();

private:
    void Remove(TComponent* child);
    TComponent* owner_;
    AnsiString name_;
    std::vector<TComponent*> components_;
};

// An ordered list of 8-bit strings.
class TStrings : public TObject {
public:
    virtual int Count() const = 0;
    virtual AnsiString Strings(int index) const = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    int Add(const AnsiString& s);
    void AddStrings(const TStrings& strings);
    // Lines joined, each followed by CR LF.
    virtual AnsiString Text() const;
    // Split at CR LF, a lone CR or a lone LF.
    virtual void SetText(const AnsiString& text);
    // Throws EFOpenError when the file cannot be opened.
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName) const;
};

class TStringList : public TStrings {
public:
    int Count() const override { return int(items_.size()); }
    AnsiString Strings(int index) const override { return items_.at(size_t(index)); }
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }

private:
    std::vector<AnsiString> items_;
};

// Reads and writes whole files named by 8-bit paths; only a regular file, or
// a new one, is read or written, and nothing waits. A write replaces the file
// only once the new contents are whole: one that fails leaves it as it was.
bool ReadWholeFile(const AnsiString& fileName, std::string& contents);
bool WriteWholeFile(const AnsiString& fileName, std::string_view contents);
// Every line end (CR LF, lone CR, lone LF) made CR LF.
std::string NormalizeLineBreaks(std::string_view text);
