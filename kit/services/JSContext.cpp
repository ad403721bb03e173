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
    bool isUndefined() const override { return error_.empty(); }
    bool isNull() const override { return false; }
    bool isString() const override { return false; }
    std::string toString() const override { return error_.empty() ? "undefined" : error_; }

private:
    std::string error_;
};
} // namespace

JSValue::JSValue(ScriptValuePtr value) : value_(std::move(value)) {}

bool JSValue::isUndefined() const {
    return value_->isUndefined();
}
bool JSValue::isNull() const {
    return value_->isNull();
}
bool JSValue::isString() const {
    return value_->isString();
}
std::string JSValue::toString() const {
    return value_->toString();
}

JSContext::JSContext() {
    if (ScriptBackend* backend = module().backend())
        context_ = backend->makeContext();
}

JSContext::~JSContext() = default;

bool JSContext::isEngineLoaded() {
    return module().isLoaded();
}

JSValue JSContext::evaluateScript(const std::string& script) {
    ScriptContext::Evaluation evaluation;
    if (context_)
        evaluation = context_->evaluate(script);
    else
        evaluation.exception =
            std::make_shared<PlainValue>("Error: no JavaScript engine: " + module().error());
    if (evaluation.exception) {
        if (exceptionHandler_)
            exceptionHandler_(*this, JSValue(evaluation.exception));
        return JSValue(context_ ? context_->undefined() : std::make_shared<PlainValue>());
    }
    return JSValue(evaluation.value);
}

} // namespace kit
