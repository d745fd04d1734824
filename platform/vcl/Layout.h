// What a form publishes to its layout: the fields the layout's controls are
// stored in, and the methods its events are bound to by name.
#pragma once
#include "Classes.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <optional>
#include <string>

class TForm;
using TCloseQueryEventFn = std::function<void(TObject* Sender, bool& CanClose)>;

struct TLayoutBinding {
    // Stores the component in the field of that name; false when the form
    // has no such field or the component is of another class.
    std::function<bool(const std::string& field, TComponent* component)> bindField;
    std::vector<std::string> fields;
    std::function<std::optional<TNotifyEvent>(const std::string&)> notify;
    std::function<std::optional<TKeyEvent>(const std::string&)> key;
    std::function<std::optional<TCloseQueryEventFn>(const std::string&)> closeQuery;
};

template <class F>
class TPublished {
public:
    explicit TPublished(F* form) : form_(form) {}

    template <class C>
    TPublished& Field(const char* name, C* F::*member)
    {
        fields_[name] = [this, member](TComponent* c) {
            auto* typed = dynamic_cast<C*>(c);
            if (!typed) return false;
            form_->*member = typed;
            return true;
        };
        order_.push_back(name);
        return *this;
    }
    TPublished& Method(const char* name, void (F::*method)(TObject*))
    {
        notify_[name] = [f = form_, method](TObject* s) { (f->*method)(s); };
        return *this;
    }
    TPublished& Method(const char* name, void (F::*method)(TObject*, unsigned short&, TShiftState))
    {
        key_[name] = [f = form_, method](TObject* s, unsigned short& k, TShiftState sh) { (f->*method)(s, k, sh); };
        return *this;
    }
    TPublished& Method(const char* name, void (F::*method)(TObject*, bool&))
    {
        close_[name] = [f = form_, method](TObject* s, bool& c) { (f->*method)(s, c); };
        return *this;
    }

    TLayoutBinding Binding()
    {
        TLayoutBinding b;
        b.fields = order_;
        b.bindField = [this](const std::string& n, TComponent* c) {
            auto it = fields_.find(n);
            return it != fields_.end() && it->second(c);
        };
        b.notify = [this](const std::string& n) { return Find(notify_, n); };
        b.key = [this](const std::string& n) { return Find(key_, n); };
        b.closeQuery = [this](const std::string& n) { return Find(close_, n); };
        return b;
    }

private:
    template <class M>
    static std::optional<typename M::mapped_type> Find(const M& map, const std::string& name)
    {
        auto it = map.find(name);
        if (it == map.end()) return std::nullopt;
        return it->second;
    }
    F* form_;
    std::map<std::string, std::function<bool(TComponent*)>> fields_;
    std::vector<std::string> order_;
    std::map<std::string, TNotifyEvent> notify_;
    std::map<std::string, TKeyEvent> key_;
    std::map<std::string, TCloseQueryEventFn> close_;
};

// Where layouts are read from: the program's compiled-in resources
// (":/forms/NAME.ui"). Tests may put another source in place.
using TLayoutSource = std::function<std::optional<QByteArray>(const std::string& resourceName)>;
void SetLayoutSource(TLayoutSource source);
std::optional<QByteArray> ReadLayoutResource(const std::string& resourceName);
