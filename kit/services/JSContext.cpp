#include "kit/services/JSContext.h"

#include "kit/foundation/detail/ModuleLoader.h"
#include "kit/services/detail/ScriptBackend.h"

namespace kit {

namespace {
LazyModule<ScriptBackend>& module() {
    static LazyModule<ScriptBackend> script(KIT_SCRIPT_MODULE_NAME, scriptBackendEntryName,
                                            scriptBackendVersion, "Scripts are");
    return script;
}

// What a context without the engine gives: undefined, and an error for every script.
class PlainValue : public ScriptValue {
public:
    explicit PlainValue(std::string error = "") : error_(std::move(error)) {}
    std::string toString() const override { return error_.empty() ? "undefined" : error_; }

private:
    std::string error_;
};
} // namespace

JSValue::JSValue(ScriptValuePtr value) : value_(std::move(value)) {}

std::string JSValue::toString() const {
    return value_->toString();
}

JSContext::JSContext() {
    if (ScriptBackend* backend = module().backend())
        context_ = backend->makeContext();
}

JSContext::~JSContext() = default;

bool JSContext::isEngineLoaded() {
    // Asks the module without calling backend(), which is what the constructor does to get the
    // engine.
    return module().isLoaded();
}

JSValue JSContext::evaluateScript(const std::string& script) {
    ScriptContext::Evaluation evaluation;
    if (context_)
        evaluation = context_->evaluate(script);
    else
        evaluation.exception =
            std::make_shared<PlainValue>("Error: no JavaScript engine: " + module().error());
    // An exception takes precedence over a value. The handler runs first, and the caller then gets
    // undefined, from the context if there is one.
    if (evaluation.exception) {
        if (exceptionHandler_)
            exceptionHandler_(*this, JSValue(evaluation.exception));
        return JSValue(context_ ? context_->undefined() : std::make_shared<PlainValue>());
    }
    return JSValue(evaluation.value);
}

} // namespace kit
