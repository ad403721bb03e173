#pragma once

// What the script module offers the kit. The module (over JavaScriptCore, some 30 MB of
// library) is loaded with dlopen on first use, so that starting the app maps none of it; this
// header is all the two sides share, and both are built from the same tree.

#include <memory>
#include <string>

namespace kit {

// A value living in a script context. It keeps its context alive and shields itself from the
// garbage collector for as long as it exists.
class ScriptValue {
public:
    virtual ~ScriptValue() = default;
    // As String(value) gives it in the script; empty when the conversion itself throws.
    virtual std::string toString() const = 0;
};
using ScriptValuePtr = std::shared_ptr<const ScriptValue>;

// A context with its own global object, on the one virtual machine the module keeps for the
// process. Main thread only.
class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    // Exactly one of the two is set: the value of the script's last statement, or what it threw.
    struct Evaluation {
        ScriptValuePtr value;
        ScriptValuePtr exception;
    };
    virtual Evaluation evaluate(const std::string& script) = 0;
    virtual ScriptValuePtr undefined() = 0;
};

class ScriptBackend {
public:
    virtual ~ScriptBackend() = default;
    virtual std::shared_ptr<ScriptContext> makeContext() = 0;
};

// The module's one exported symbol: `extern "C" ScriptBackend* kitScriptBackend(int version)`,
// which answers nothing when `version` is not the one it was built with.
inline constexpr int scriptBackendVersion = 2;
inline constexpr const char* scriptBackendEntryName = "kitScriptBackend";

} // namespace kit
