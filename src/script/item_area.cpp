#include "script/item_area.h"

namespace qz {

namespace {

v8::Local<v8::String> name_text(v8::Isolate* isolate, const char* text) {
    return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kInternalized).ToLocalChecked();
}

// Calls one of the area's hooks (the callback's data); empty when the hook
// threw (its exception stays pending for the script) or is missing.
template <class Info>
v8::MaybeLocal<v8::Value> call_hook(const Info& info, const char* hook_name, int count, v8::Local<v8::Value>* args) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> hooks = info.Data().template As<v8::Object>();
    v8::Local<v8::Value> hook;
    if (!hooks->Get(context, name_text(isolate, hook_name)).ToLocal(&hook) || !hook->IsFunction()) return {};
    return hook.template As<v8::Function>()->Call(context, hooks, count, args);
}

// Whether a property of the area itself or of its prototype chain has the
// name: such a name is no item. The engine asks reads and writes only when
// it found no such property, but the other operations (descriptors,
// definitions, deletions, and the writes that a definition makes) ask
// first, so every hook checks.
template <class Info>
bool masked(v8::Local<v8::Value> name, const Info& info) {
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    v8::Local<v8::Object> area = info.Holder();
    if (area->HasRealNamedProperty(context, name.As<v8::Name>()).FromMaybe(false)) return true;
    v8::Local<v8::Value> prototype = area->GetPrototype();
    return prototype->IsObject() && prototype.As<v8::Object>()->Has(context, name).FromMaybe(false);
}

// The item's text, or an empty handle when the name is no item.
template <class Info>
v8::Local<v8::Value> item_value(v8::Local<v8::Value> name, const Info& info) {
    v8::Local<v8::Value> value;
    if (masked(name, info) || !call_hook(info, "get", 1, &name).ToLocal(&value) || value->IsUndefined()) return {};
    return value;
}

// Each hook of the engine, for a name given as text. An operation that
// leaves the result unset is not intercepted: the engine goes on with the
// object's own properties. There is no query hook: without one the engine
// takes every listed name as enumerable (so key lists name every item,
// those named like members too, as Chromium's do) and asks the getter
// whether an item exists.

void get_item(v8::Local<v8::Value> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Value> value = item_value(name, info);
    if (!value.IsEmpty()) info.GetReturnValue().Set(value);
}

void set_item(v8::Local<v8::Value> name, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<v8::Value>& info) {
    if (masked(name, info)) return;
    v8::Local<v8::Value> args[] = {name, value};
    if (call_hook(info, "set", 2, args).IsEmpty()) return;
    info.GetReturnValue().Set(value);
}

void delete_item(v8::Local<v8::Value> name, const v8::PropertyCallbackInfo<v8::Boolean>& info) {
    if (masked(name, info)) return;
    v8::Local<v8::Value> removed;
    if (call_hook(info, "remove", 1, &name).ToLocal(&removed) && removed->IsTrue()) info.GetReturnValue().Set(true);
}

// An item holds a text: a data descriptor stores its value (undefined when
// it has none) and its flags are not kept; an accessor cannot be an item.
// The accessor's refusal is thrown even where a failure would be answered
// as false (Reflect.defineProperty), because the engine takes any answer
// of this hook as success.
void define_item(v8::Local<v8::Value> name, const v8::PropertyDescriptor& descriptor,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
    if (masked(name, info)) return;
    v8::Isolate* isolate = info.GetIsolate();
    if (descriptor.has_get() || descriptor.has_set()) {
        isolate->ThrowException(
            v8::Exception::TypeError(name_text(isolate, "an item of a storage area holds a text, not an accessor")));
        return;
    }
    const v8::Local<v8::Value> value =
        descriptor.has_value() ? descriptor.value() : v8::Undefined(isolate).As<v8::Value>();
    v8::Local<v8::Value> args[] = {name, value};
    if (call_hook(info, "set", 2, args).IsEmpty()) return;
    info.GetReturnValue().Set(true);
}

void describe_item(v8::Local<v8::Value> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Value> value = item_value(name, info);
    if (value.IsEmpty()) return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Object> descriptor = v8::Object::New(isolate);
    const v8::Local<v8::Value> yes = v8::True(isolate);
    if (descriptor->Set(context, name_text(isolate, "value"), value).IsNothing() ||
        descriptor->Set(context, name_text(isolate, "writable"), yes).IsNothing() ||
        descriptor->Set(context, name_text(isolate, "enumerable"), yes).IsNothing() ||
        descriptor->Set(context, name_text(isolate, "configurable"), yes).IsNothing()) {
        return;
    }
    info.GetReturnValue().Set(descriptor);
}

void list_items(const v8::PropertyCallbackInfo<v8::Array>& info) {
    v8::Local<v8::Value> names;
    if (call_hook(info, "names", 0, nullptr).ToLocal(&names) && names->IsArray()) {
        info.GetReturnValue().Set(names.As<v8::Array>());
    }
}

// Indices name items by their decimal text, as any other name does.
template <class Info>
v8::Local<v8::Value> index_name(uint32_t index, const Info& info) {
    return v8::Integer::NewFromUnsigned(info.GetIsolate(), index)
        ->ToString(info.GetIsolate()->GetCurrentContext())
        .ToLocalChecked();
}

v8::NamedPropertyHandlerConfiguration named_hooks(v8::Local<v8::Value> hooks) {
    return v8::NamedPropertyHandlerConfiguration(
        [](v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) { get_item(name, info); },
        [](v8::Local<v8::Name> name, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<v8::Value>& info) {
            set_item(name, value, info);
        },
        nullptr,
        [](v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Boolean>& info) { delete_item(name, info); },
        list_items,
        [](v8::Local<v8::Name> name, const v8::PropertyDescriptor& descriptor,
           const v8::PropertyCallbackInfo<v8::Value>& info) { define_item(name, descriptor, info); },
        [](v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) { describe_item(name, info); },
        hooks,
        static_cast<v8::PropertyHandlerFlags>(static_cast<int>(v8::PropertyHandlerFlags::kNonMasking) |
                                              static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings)));
}

// The item names, indices among them, come from the named list.
v8::IndexedPropertyHandlerConfiguration indexed_hooks(v8::Local<v8::Value> hooks) {
    return v8::IndexedPropertyHandlerConfiguration(
        [](uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
            get_item(index_name(index, info), info);
        },
        [](uint32_t index, v8::Local<v8::Value> value, const v8::PropertyCallbackInfo<v8::Value>& info) {
            set_item(index_name(index, info), value, info);
        },
        nullptr,
        [](uint32_t index, const v8::PropertyCallbackInfo<v8::Boolean>& info) {
            delete_item(index_name(index, info), info);
        },
        nullptr,
        [](uint32_t index, const v8::PropertyDescriptor& descriptor, const v8::PropertyCallbackInfo<v8::Value>& info) {
            define_item(index_name(index, info), descriptor, info);
        },
        [](uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
            describe_item(index_name(index, info), info);
        },
        hooks, v8::PropertyHandlerFlags::kNonMasking);
}

void make_item_area(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    if (info.Length() < 2 || !(info[0]->IsObject() || info[0]->IsNull()) || !info[1]->IsObject()) {
        isolate->ThrowException(
            v8::Exception::TypeError(name_text(isolate, "itemArea takes a prototype and an object of hooks")));
        return;
    }
    v8::Local<v8::ObjectTemplate> shape = v8::ObjectTemplate::New(isolate);
    shape->SetHandler(named_hooks(info[1]));
    shape->SetHandler(indexed_hooks(info[1]));
    v8::Local<v8::Object> area;
    if (!shape->NewInstance(context).ToLocal(&area)) return;
    if (area->SetPrototype(context, info[0]).IsNothing()) return;
    info.GetReturnValue().Set(area);
}

}  // namespace

Result<void> install_item_area(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Object> qzn) {
    v8::Local<v8::Function> maker;
    if (!v8::Function::New(context, make_item_area, {}, 2, v8::ConstructorBehavior::kThrow).ToLocal(&maker)) {
        return error("function");
    }
    if (qzn->DefineOwnProperty(context, name_text(isolate, "itemArea"), maker, v8::DontEnum).IsNothing()) {
        return error("function");
    }
    return {};
}

}  // namespace qz
