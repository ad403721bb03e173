#include "kit/services/detail/ScriptBackend.h"

#include <JavaScriptCore/JavaScript.h>
#include <QString>

namespace kit {

namespace {

// Every context of the process lives in one group, that is one virtual machine: a context of
// its own group would build and tear down a whole machine (heap, compiled code, regular
// expressions) each time, which costs more than the scripts run in it. A context still has its
// own global object, so nothing one script defines is seen by the next context.
JSContextGroupRef sharedGroup() {
    static JSContextGroupRef group = JSContextGroupCreate();
    return group;
}

struct Context {
    JSGlobalContextRef ref = JSGlobalContextCreateInGroup(sharedGroup(), nullptr);
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() { JSGlobalContextRelease(ref); }
};

// JavaScriptCore strings are UTF-16; our strings are UTF-8. Going through QString keeps
// embedded NULs and turns unpaired surrogates into U+FFFD rather than cutting the text.
JSStringRef makeJSString(const std::string& text) {
    const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(utf16.utf16()),
                                        static_cast<size_t>(utf16.size()));
}

std::string fromJSString(JSStringRef string) {
    const auto* chars = reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(string));
    return QString::fromUtf16(chars, static_cast<qsizetype>(JSStringGetLength(string))).toStdString();
}

// One protection from the collector, shared by every copy of a value.
class Value : public ScriptValue {
public:
    Value(std::shared_ptr<Context> context, JSValueRef ref) : context_(std::move(context)), ref_(ref) {
        JSValueProtect(context_->ref, ref_);
    }
    ~Value() override { JSValueUnprotect(context_->ref, ref_); }

    std::string toString() const override {
        JSValueRef exception = nullptr;
        JSStringRef string = JSValueToStringCopy(context_->ref, ref_, &exception);
        if (!string)
            return {};
        std::string text = fromJSString(string);
        JSStringRelease(string);
        return text;
    }

private:
    std::shared_ptr<Context> context_;
    JSValueRef ref_;
};

class JavaScriptCoreContext : public ScriptContext {
public:
    Evaluation evaluate(const std::string& script) override {
        JSStringRef source = makeJSString(script);
        JSValueRef exception = nullptr;
        JSValueRef result = JSEvaluateScript(context_->ref, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        // Protected at once, before anything else can run and collect it.
        if (exception)
            return {nullptr, std::make_shared<Value>(context_, exception)};
        return {std::make_shared<Value>(context_, result), nullptr};
    }
    ScriptValuePtr undefined() override {
        return std::make_shared<Value>(context_, JSValueMakeUndefined(context_->ref));
    }

private:
    std::shared_ptr<Context> context_ = std::make_shared<Context>();
};

class JavaScriptCoreBackend : public ScriptBackend {
public:
    std::shared_ptr<ScriptContext> makeContext() override {
        return std::make_shared<JavaScriptCoreContext>();
    }
};

} // namespace

} // namespace kit

extern "C" __attribute__((visibility("default"))) kit::ScriptBackend* kitScriptBackend(int version) {
    if (version != kit::scriptBackendVersion)
        return nullptr;
    static kit::JavaScriptCoreBackend* backend = new kit::JavaScriptCoreBackend;
    return backend;
}
