#include "script/script_runtime.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include <libplatform/libplatform.h>
#include <v8.h>

#include "base/env.h"
#include "base/process.h"
#include "base/text.h"
#include "inspect/inspect_config.h"
#include "inspect/inspector_session.h"
#include "script/code_cache.h"
#include "script/item_area.h"
#include "script/native_table.h"
#include "script/pending_rejections.h"
#include "script/v8_values.h"

namespace qz {

namespace {

// What the engine's callbacks for the isolate reach, through its data slot.
struct IsolateHooks {
    // Rejected promises that had no handler, until they are reported.
    PendingRejections unhandled;
    InspectorState* inspector = nullptr;
};

constexpr uint32_t hooks_slot = 0;

IsolateHooks* hooks_of(v8::Isolate* isolate) { return static_cast<IsolateHooks*>(isolate->GetData(hooks_slot)); }

}  // namespace

struct ScriptRuntime::Handles {
    v8::Global<v8::Context> context;
    v8::Global<v8::Function> frame;
    std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
    IsolateHooks hooks;
};

namespace {

constexpr auto debugger_wait_limit = std::chrono::seconds(60);

v8::Platform* engine_platform() {
    static std::unique_ptr<v8::Platform> platform;
    static std::once_flag once;
    std::call_once(once, [] {
        platform = v8::platform::NewDefaultPlatform(0, v8::platform::IdleTaskSupport::kDisabled);
        v8::V8::InitializePlatform(platform.get());
        v8::V8::Initialize();
    });
    return platform.get();
}

[[noreturn]] void engine_failure(const char* what) {
    std::cerr << "V8: " << what << std::endl;
    std::exit(1);
}

// Zero-filled memory that the engine and native code share; the backing
// store frees it when the last reference goes.
std::shared_ptr<v8::BackingStore> shared_floats(size_t floats) {
    void* memory = std::calloc(floats, sizeof(float));
    if (memory == nullptr) engine_failure("out of memory");
    return v8::ArrayBuffer::NewBackingStore(memory, floats * sizeof(float),
                                            [](void* data, size_t, void*) { std::free(data); }, nullptr);
}

void native_callback(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    int index = -1;
    if (info.Data()->IsInt32()) index = info.Data()->Int32Value(context).FromMaybe(-1);
    std::vector<BridgeValue> values;
    values.reserve(static_cast<size_t>(info.Length()));
    for (int i = 0; i < info.Length(); ++i) {
        auto value = bridge_value_from_js(context, info[i]);
        // A throwing string conversion: the native does not run, and the
        // pending exception reaches the script.
        if (!value) return;
        values.push_back(std::move(*value));
    }
    set_native_result(isolate, info, dispatch_native_call(index, NativeArgs(values)));
}

v8::Local<v8::String> v8_string(v8::Isolate* isolate, std::string_view text) {
    v8::Local<v8::String> string;
    if (text.size() > static_cast<size_t>(v8::String::kMaxLength) ||
        !v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal, static_cast<int>(text.size()))
             .ToLocal(&string)) {
        return {};
    }
    return string;
}

std::string failure_text(v8::Isolate* isolate, v8::Local<v8::Context> context, const v8::TryCatch& try_catch,
                         const std::string& where) {
    return exception_text(isolate, try_catch) + " (" + where + ":" +
           std::to_string(exception_line(context, try_catch)) + ")";
}

// A catch of the runtime's own: verbose, so that the engine counts what it
// catches as uncaught, as when a browser runs a script or a callback. A
// debugger that pauses on uncaught exceptions stops where such an exception
// was thrown, and the message listener below hears of it.
class RuntimeCatch : public v8::TryCatch {
public:
    explicit RuntimeCatch(v8::Isolate* isolate) : v8::TryCatch(isolate) { SetVerbose(true); }
};

// Exceptions that reached a runtime catch. The inspector hears of them;
// each catch reports them in its own way otherwise (and without a listener
// the engine would print them on standard output).
void on_uncaught_message(v8::Local<v8::Message> message, v8::Local<v8::Value> exception) {
    IsolateHooks* hooks = hooks_of(message->GetIsolate());
    if (hooks != nullptr && hooks->inspector != nullptr) report_uncaught_exception(*hooks->inspector, message, exception);
}

void on_promise_reject(v8::PromiseRejectMessage message) {
    v8::Local<v8::Promise> promise = message.GetPromise();
    v8::Isolate* isolate = promise->GetIsolate();
    IsolateHooks* hooks = hooks_of(isolate);
    if (hooks == nullptr) return;
    if (message.GetEvent() == v8::kPromiseRejectWithNoHandler) {
        hooks->unhandled.rejected(isolate, promise, message.GetValue());
    } else if (message.GetEvent() == v8::kPromiseHandlerAddedAfterReject) {
        hooks->unhandled.handled(promise);
    }
}

// The global function of that name, if it is one.
v8::Local<v8::Function> global_function(v8::Isolate* isolate, v8::Local<v8::Context> context, std::string_view name) {
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> key = v8_string(isolate, name);
    v8::Local<v8::Value> value;
    if (key.IsEmpty() || !context->Global()->Get(context, key).ToLocal(&value) || !value->IsFunction()) return {};
    return value.As<v8::Function>();
}

// QZN.callback(f, self, ...args) calls f with self as `this` and the rest
// as arguments, as a browser calls a timer's or a listener's callback: an
// exception that f does not catch is uncaught, goes to the global __report
// and does not reach the caller, who goes on with the next callback.
// Answers f's result (undefined after an exception). Without __report the
// exception reaches the caller.
void callback_entry(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Value> exception;
    {
        RuntimeCatch try_catch(isolate);
        if (info.Length() > 0 && info[0]->IsFunction()) {
            std::vector<v8::Local<v8::Value>> args;
            for (int i = 2; i < info.Length(); ++i) args.push_back(info[i]);
            v8::Local<v8::Value> result;
            if (info[0].As<v8::Function>()
                    ->Call(context, info[1], static_cast<int>(args.size()), args.data())
                    .ToLocal(&result)) {
                info.GetReturnValue().Set(result);
                return;
            }
            if (try_catch.HasTerminated()) {
                try_catch.ReThrow();
                return;
            }
            exception = try_catch.Exception();
        } else {
            exception = v8::Exception::TypeError(v8_string(isolate, "callback is not a function"));
        }
    }
    v8::Local<v8::Function> report = global_function(isolate, context, "__report");
    if (report.IsEmpty()) {
        isolate->ThrowException(exception);
        return;
    }
    // A report never throws into the game: an exception of the report
    // itself is printed, and the caller goes on as after any callback.
    RuntimeCatch report_catch(isolate);
    if (!report->Call(context, v8::Undefined(isolate), 1, &exception).IsEmpty()) return;
    if (report_catch.HasTerminated()) {
        report_catch.ReThrow();
        return;
    }
    std::cerr << "ошибка JS: " << one_line_text(failure_text(isolate, context, report_catch, "__report")) << std::endl;
}

// Calls a function of the script with `undefined` as receiver; a throw
// prints one "ошибка JS: {}" line naming `name`.
void call_reporting_errors(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Function> function,
                           std::vector<v8::Local<v8::Value>> args, const std::string& name) {
    RuntimeCatch try_catch(isolate);
    if (function->Call(context, v8::Undefined(isolate), static_cast<int>(args.size()), args.data()).IsEmpty()) {
        std::cerr << "ошибка JS: " << one_line_text(failure_text(isolate, context, try_catch, name)) << std::endl;
    }
}

// Called once microtasks have run: rejections that still have no handler go
// to the global __reportRejection with the engine's text for each reason
// ("Uncaught ..."), as a browser's console reports them at the end of a
// microtask checkpoint. Rejections during the reports wait for the next.
void report_unhandled_rejections(v8::Isolate* isolate, v8::Local<v8::Context> context) {
    IsolateHooks* hooks = hooks_of(isolate);
    if (hooks == nullptr) return;
    std::vector<PendingRejections::Rejection> rejected = hooks->unhandled.take();
    if (rejected.empty()) return;
    v8::Local<v8::Function> report = global_function(isolate, context, "__reportRejection");
    if (report.IsEmpty()) return;
    for (const PendingRejections::Rejection& promise : rejected) {
        v8::Local<v8::Value> reason = promise.reason.Get(isolate);
        call_reporting_errors(isolate, context, report, {reason, v8::Exception::CreateMessage(isolate, reason)->Get()},
                              "__reportRejection");
    }
}

bool is_page_script_name(const std::string& name) { return name.starts_with("страница #"); }

Result<void> install_bridge_object(v8::Isolate* isolate, v8::Local<v8::Context> context,
                                   const std::shared_ptr<v8::BackingStore>* stores, uint32_t width, uint32_t height,
                                   double scale) {
    v8::Local<v8::Object> qzn = v8::Object::New(isolate);
    static constexpr const char* array_names[] = {"draws", "head", "layers", "lamps"};
    for (int i = 0; i < 4; ++i) {
        v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, stores[i]);
        v8::Local<v8::Float32Array> view = v8::Float32Array::New(buffer, 0, stores[i]->ByteLength() / sizeof(float));
        if (view.IsEmpty()) return error("Float32Array");
        qzn->Set(context, v8_string(isolate, array_names[i]), view).Check();
    }
    for (size_t index = 0; index < native_names.size(); ++index) {
        v8::Local<v8::Function> function;
        if (!v8::Function::New(context, native_callback, v8::Integer::New(isolate, static_cast<int>(index)), 0,
                               v8::ConstructorBehavior::kThrow, v8::SideEffectType::kHasSideEffect)
                 .ToLocal(&function)) {
            return error("function");
        }
        qzn->Set(context, v8_string(isolate, native_names[index]), function).Check();
    }
    // Not one of the natives (it takes functions, not bridge values), so
    // not listed with them either.
    v8::Local<v8::Function> callback;
    if (!v8::Function::New(context, callback_entry, {}, 0, v8::ConstructorBehavior::kThrow).ToLocal(&callback)) {
        return error("function");
    }
    qzn->DefineOwnProperty(context, v8_string(isolate, "callback"), callback, v8::DontEnum).Check();
    if (auto maker = install_item_area(isolate, context, qzn); !maker) return maker;
    const auto& args = process_arguments();
    const bool bridge = std::find(args.begin(), args.end(), "--bridge") != args.end();
    auto set = [&](const char* name, v8::Local<v8::Value> value) {
        qzn->Set(context, v8_string(isolate, name), value).Check();
    };
    set("bridge", v8::Boolean::New(isolate, bridge));
    set("width", v8::Number::New(isolate, width));
    set("height", v8::Number::New(isolate, height));
    set("scale", v8::Number::New(isolate, scale));
    set("dump", v8::Boolean::New(isolate, env_set("QZ_DUMP")));
    set("domDump", v8::Boolean::New(isolate, env_set("QZ_DOMDUMP")));
    set("touch", v8::Boolean::New(isolate, env_set("QZ_TOUCH")));
    if (!context->Global()->Set(context, v8_string(isolate, "QZN"), qzn).FromMaybe(false)) {
        engine_failure("global QZN");
    }
    return {};
}

}  // namespace

std::string script_origin_name(const std::string& entry_name, bool is_last_page_script) {
    if (is_last_page_script) return "qzrt:///game.js";
    std::string name;
    const size_t first = entry_name.find_first_not_of('/');
    for (size_t i = first == std::string::npos ? entry_name.size() : first; i < entry_name.size(); ++i) {
        if (entry_name[i] != ' ' && entry_name[i] != '#') name.push_back(entry_name[i]);
    }
    return "qzrt:///engine/" + name;
}

ScriptRuntime::ScriptRuntime() : handles_(std::make_unique<Handles>()) {}

ScriptRuntime::~ScriptRuntime() {
    if (isolate_ == nullptr) return;
    if (inspector_) {
        v8::Isolate::Scope isolate_scope(isolate_);
        v8::HandleScope handle_scope(isolate_);
        inspector_.reset();
    }
    handles_->hooks.unhandled.clear();
    handles_->frame.Reset();
    handles_->context.Reset();
    if (entered_) isolate_->Exit();
    isolate_->Dispose();
}

Result<std::unique_ptr<ScriptRuntime>> ScriptRuntime::create(const ScriptList& scripts, uint32_t width,
                                                             uint32_t height, double scale,
                                                             std::function<bool()> stop_requested) {
    engine_platform();
    std::unique_ptr<ScriptRuntime> runtime(new ScriptRuntime());
    runtime->handles_->allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = runtime->handles_->allocator.get();
    v8::Isolate* isolate = v8::Isolate::New(params);
    runtime->isolate_ = isolate;
    v8::Isolate::Scope isolate_scope(isolate);
    isolate->SetData(hooks_slot, &runtime->handles_->hooks);
    isolate->AddMessageListenerWithErrorLevel(on_uncaught_message, v8::Isolate::kMessageError);
    isolate->SetPromiseRejectCallback(on_promise_reject);

    // The DevTools inspector attaches before the context exists.
    if (auto config = inspect_config_from_env()) {
        isolate->Enter();
        runtime->entered_ = true;
        runtime->inspector_ = start_inspector(isolate, config->port, config->wait);
        runtime->inspector_->stop_requested = std::move(stop_requested);
        runtime->handles_->hooks.inspector = runtime->inspector_.get();
    }

    runtime->draws_storage_ = shared_floats(draws_floats);
    runtime->head_storage_ = shared_floats(head_floats);
    runtime->layers_storage_ = shared_floats(layers_floats);
    runtime->lamps_storage_ = shared_floats(lamps_floats);

    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    if (context.IsEmpty()) engine_failure("context");
    v8::Context::Scope context_scope(context);
    if (runtime->inspector_) register_inspector_context(*runtime->inspector_, context);

    const std::shared_ptr<v8::BackingStore> stores[] = {runtime->draws_storage_, runtime->head_storage_,
                                                        runtime->layers_storage_, runtime->lamps_storage_};
    if (auto installed = install_bridge_object(isolate, context, stores, width, height, scale); !installed) {
        return Error{installed.error()};
    }

    RuntimeCatch try_catch(isolate);
    // A debugger may attach and set its breakpoints before any script runs;
    // a run that is to end meanwhile ends without them.
    if (runtime->inspector_ && runtime->inspector_->waiting &&
        !wait_for_debugger(*runtime->inspector_, debugger_wait_limit)) {
        runtime->handles_->context.Reset(isolate, context);
        runtime->ended_before_start_ = true;
        return runtime;
    }
    size_t last_page_script = scripts.size();
    for (size_t i = scripts.size(); i-- > 0;) {
        if (is_page_script_name(scripts[i].name)) {
            last_page_script = i;
            break;
        }
    }
    const std::optional<CodeCache> code_cache = CodeCache::from_environment(v8::V8::GetVersion());
    std::vector<std::pair<const ScriptSource*, v8::Local<v8::UnboundScript>>> uncached;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const ScriptSource& entry = scripts[i];
        v8::Local<v8::String> source = v8_string(isolate, entry.source);
        v8::Local<v8::String> origin_name = v8_string(isolate, script_origin_name(entry.name, i == last_page_script));
        if (source.IsEmpty() || origin_name.IsEmpty()) return error("source");
        v8::ScriptOrigin origin(isolate, origin_name, 0, 0, false, 0);
        // Code kept from an earlier run; the engine checks that it still
        // fits (engine version, flags, source) and compiles afresh if not.
        const bool cached = code_cache && entry.cache_code;
        std::optional<std::string> code;
        if (cached) code = code_cache->load(entry.source);
        v8::ScriptCompiler::Source compile_source(
            source, origin,
            code ? new v8::ScriptCompiler::CachedData(reinterpret_cast<const uint8_t*>(code->data()),
                                                      static_cast<int>(code->size()))
                 : nullptr);
        v8::Local<v8::Script> script;
        if (!v8::ScriptCompiler::Compile(context, &compile_source,
                                         code ? v8::ScriptCompiler::kConsumeCodeCache
                                              : v8::ScriptCompiler::kNoCompileOptions)
                 .ToLocal(&script) ||
            script->Run(context).IsEmpty()) {
            return error(failure_text(isolate, context, try_catch, entry.name));
        }
        report_unhandled_rejections(isolate, context);
        if (cached && (!code || compile_source.GetCachedData()->rejected))
            uncached.emplace_back(&entry, script->GetUnboundScript());
    }
    // The cache is written once the scripts have run, so that it holds the
    // functions their start-up compiled too (and only where it can be).
    if (!uncached.empty() && !code_cache->writable()) uncached.clear();
    for (const auto& [entry, script] : uncached) {
        std::unique_ptr<v8::ScriptCompiler::CachedData> data(v8::ScriptCompiler::CreateCodeCache(script));
        if (data && data->length > 0)
            code_cache->store(entry->source, {data->data, static_cast<size_t>(data->length)});
    }

    v8::Local<v8::Value> frame;
    if (!context->Global()->Get(context, v8_string(isolate, "__frame")).ToLocal(&frame)) return error("frame");
    if (!frame->IsFunction()) return error("нет __frame (js/prelude.js)");
    runtime->handles_->context.Reset(isolate, context);
    runtime->handles_->frame.Reset(isolate, frame.As<v8::Function>());
    return runtime;
}

Result<void> ScriptRuntime::run_frame(double t, double dt) {
    // Tasks and microtasks run inside the isolate: finalization callbacks
    // among them call back into script.
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = handles_->context.Get(isolate_);
    v8::Context::Scope context_scope(context);

    // Waiting inspector messages are applied first.
    if (inspector_) apply_waiting_inspector_messages(*inspector_);
    v8::Platform* platform = engine_platform();
    while (v8::platform::PumpMessageLoop(platform, isolate_, v8::platform::MessageLoopBehavior::kDoNotWait)) {
    }
    isolate_->PerformMicrotaskCheckpoint();
    report_unhandled_rejections(isolate_, context);
    RuntimeCatch try_catch(isolate_);
    v8::Local<v8::Value> args[] = {v8::Number::New(isolate_, t), v8::Number::New(isolate_, dt)};
    // The engine has run the microtasks when the call returns.
    const bool ran = !handles_->frame.Get(isolate_)->Call(context, v8::Undefined(isolate_), 2, args).IsEmpty();
    if (!ran) return error(failure_text(isolate_, context, try_catch, "frame"));
    report_unhandled_rejections(isolate_, context);
    return {};
}

void ScriptRuntime::call_global(const std::string& name, const std::vector<ScriptArg>& args) {
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = handles_->context.Get(isolate_);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Function> function = global_function(isolate_, context, name);
    if (function.IsEmpty()) return;
    std::vector<v8::Local<v8::Value>> values;
    values.reserve(args.size());
    for (const ScriptArg& arg : args) {
        if (const double* number = std::get_if<double>(&arg)) {
            values.push_back(v8::Number::New(isolate_, *number));
        } else {
            v8::Local<v8::String> text = v8_string(isolate_, std::get<std::string>(arg));
            values.push_back(text.IsEmpty() ? v8::String::Empty(isolate_) : text);
        }
    }
    call_reporting_errors(isolate_, context, function, std::move(values), name);
    report_unhandled_rejections(isolate_, context);
}

namespace {
std::span<const float> floats_of(const std::shared_ptr<v8::BackingStore>& store, size_t count) {
    return {static_cast<const float*>(store->Data()), count};
}
}  // namespace

std::span<const float> ScriptRuntime::head_view() const { return floats_of(head_storage_, head_floats); }
std::span<const float> ScriptRuntime::layers_view() const { return floats_of(layers_storage_, layers_floats); }
std::span<const float> ScriptRuntime::draws_view() const { return floats_of(draws_storage_, draws_floats); }

std::span<const float> ScriptRuntime::lamps_view(size_t count) const {
    constexpr size_t lamp_floats = 16;
    return floats_of(lamps_storage_, std::min(count, lamps_floats / lamp_floats) * lamp_floats);
}

void ScriptRuntime::set_waiting(bool waiting) { isolate_->SetIdle(waiting); }

HeapStatsMib ScriptRuntime::heap_stats_mib() const {
    v8::HeapStatistics stats;
    isolate_->GetHeapStatistics(&stats);
    return {stats.used_heap_size() >> 20, stats.external_memory() >> 20};
}

}  // namespace qz
