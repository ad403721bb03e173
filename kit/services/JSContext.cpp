#include "kit/services/JSContext.h"

#include <JavaScriptCore/JavaScript.h>
#include <QString>

namespace kit {

struct JSValue::Context {
    JSGlobalContextRef ref = JSGlobalContextCreate(nullptr);
    ~Context() { JSGlobalContextRelease(ref); }
};

namespace {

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

JSValueRef valueRef(const void* ref) {
    return static_cast<JSValueRef>(ref);
}

} // namespace

// One protection from the collector, shared by every copy of a value.
struct JSValue::Protected {
    std::shared_ptr<Context> context;
    JSValueRef ref;
    Protected(std::shared_ptr<Context> c, JSValueRef r) : context(std::move(c)), ref(r) {
        JSValueProtect(context->ref, ref);
    }
    ~Protected() { JSValueUnprotect(context->ref, ref); }
};

JSValue::JSValue(std::shared_ptr<Context> context, const void* ref)
    : value_(std::make_shared<const Protected>(std::move(context), valueRef(ref))) {}

bool JSValue::isUndefined() const {
    return JSValueIsUndefined(value_->context->ref, value_->ref);
}
bool JSValue::isNull() const {
    return JSValueIsNull(value_->context->ref, value_->ref);
}
bool JSValue::isString() const {
    return JSValueIsString(value_->context->ref, value_->ref);
}

std::string JSValue::toString() const {
    JSValueRef exception = nullptr;
    JSStringRef string = JSValueToStringCopy(value_->context->ref, value_->ref, &exception);
    if (!string)
        return {};
    std::string text = fromJSString(string);
    JSStringRelease(string);
    return text;
}

JSContext::JSContext() : context_(std::make_shared<JSValue::Context>()) {}

JSContext::~JSContext() = default;

JSValue JSContext::evaluateScript(const std::string& script) {
    JSStringRef source = makeJSString(script);
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(context_->ref, source, nullptr, nullptr, 1, &exception);
    JSStringRelease(source);
    if (exception) {
        // Protect the exception before anything else can run and collect it.
        JSValue thrown(context_, exception);
        if (exceptionHandler_)
            exceptionHandler_(*this, thrown);
        return JSValue(context_, JSValueMakeUndefined(context_->ref));
    }
    return JSValue(context_, result);
}

} // namespace kit
