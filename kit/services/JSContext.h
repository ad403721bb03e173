#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

class JSContext;
class ScriptValue;
class ScriptContext;

// A value living in a JavaScript context. It keeps its context alive and shields
// itself from the garbage collector for as long as it exists.
class JSValue {
public:
    // The value's string form, as String(value) gives it in the script ("undefined",
    // "Error: message", ...). Empty when the conversion itself throws.
    std::string toString() const;

private:
    friend class JSContext;
    explicit JSValue(std::shared_ptr<const ScriptValue> value);

    std::shared_ptr<const ScriptValue> value_;
};

// A JavaScript context with its own global object, over JavaScriptCore. The contexts share
// one engine, which keeps what it compiled; no script sees another context's globals.
// Modern syntax (template literals, arrow functions, ...) is accepted. The engine is a
// module of its own, loaded when the first context is made (see ModuleLoader); where it
// cannot be loaded, every script throws an error that names the reason.
class JSContext {
public:
    // Called for every exception a script throws; evaluation of later scripts goes on.
    using ExceptionHandler = std::function<void(JSContext& context, const JSValue& exception)>;

    JSContext();
    ~JSContext();
    JSContext(const JSContext&) = delete;
    JSContext& operator=(const JSContext&) = delete;

    void setExceptionHandler(ExceptionHandler handler) { exceptionHandler_ = std::move(handler); }

    // Runs a script in the global scope and gives the value of its last statement;
    // undefined when it threw (after the exception handler has run).
    JSValue evaluateScript(const std::string& script);

    // Whether a context has loaded the engine, without loading it.
    static bool isEngineLoaded();

private:
    std::shared_ptr<ScriptContext> context_;
    ExceptionHandler exceptionHandler_;
};

} // namespace kit
