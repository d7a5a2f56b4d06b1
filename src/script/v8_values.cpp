/*
 * Converts values between V8 and the native bridge: script strings to UTF-8, caught exceptions to
 * a text and a line, script values to BridgeValue, and NativeResult back into a script return
 * value. Typed arrays coming from script are copied out. Byte vectors going to script are handed
 * to an ArrayBuffer that deletes them when collected. NativeView memory is either shared through
 * its owner or left with native code. Byte results first pass through bytes_for_script, so an
 * oversized vector reaches script as an empty array.
 */
#include "script/v8_values.h"

#include <iostream>
#include <memory>

namespace qz {
namespace {

template <class Element, class TypedArray>
std::vector<Element> copy_typed_array(v8::Local<TypedArray> array) {
    // Length counts elements while CopyContents takes bytes, so 4 floats copy 16 bytes; an empty
    // array skips the call.
    std::vector<Element> elements(array->Length());
    if (!elements.empty()) array->CopyContents(elements.data(), elements.size() * sizeof(Element));
    return elements;
}

v8::Local<v8::Uint8Array> owning_bytes(v8::Isolate* isolate, std::vector<uint8_t> bytes) {
    // Bytes over the default limit come back empty here, so the zero-length branch below also
    // covers them.
    bytes = bytes_for_script(std::move(bytes));
    const size_t length = bytes.size();
    // An empty result gets a fresh zero-length buffer instead of a backing store over no data.
    if (length == 0) return v8::Uint8Array::New(v8::ArrayBuffer::New(isolate, 0), 0, 0);
    // The buffer takes the vector over and deletes it when collected.
    auto* owned = new std::vector<uint8_t>(std::move(bytes));
    auto store = v8::ArrayBuffer::NewBackingStore(
        owned->data(), length,
        [](void*, size_t, void* data) { delete static_cast<std::vector<uint8_t>*>(data); }, owned);
    return v8::Uint8Array::New(v8::ArrayBuffer::New(isolate, std::move(store)), 0, length);
}

v8::Local<v8::Uint8Array> native_view(v8::Isolate* isolate, NativeView view) {
    // A null or empty view gives an empty array, and any owner the view carried is released when
    // `view` goes.
    if (view.data == nullptr || view.length == 0) {
        return v8::Uint8Array::New(v8::ArrayBuffer::New(isolate, 0), 0, 0);
    }
    std::unique_ptr<v8::BackingStore> store;
    if (view.owner) {
        // The buffer shares the memory's owner and lets go of it when it is
        // collected (the deleter may run on any thread).
        auto* owner = new std::shared_ptr<const void>(std::move(view.owner));
        store = v8::ArrayBuffer::NewBackingStore(
            view.data, view.length,
            [](void*, size_t, void* data) { delete static_cast<std::shared_ptr<const void>*>(data); }, owner);
    } else {
        // Native code keeps owning the memory; the buffer never frees it.
        store = v8::ArrayBuffer::NewBackingStore(view.data, view.length, [](void*, size_t, void*) {}, nullptr);
    }
    return v8::Uint8Array::New(v8::ArrayBuffer::New(isolate, std::move(store)), 0, view.length);
}

}  // namespace

std::vector<uint8_t> bytes_for_script(std::vector<uint8_t> bytes, size_t limit) {
    // At or under the limit the vector returns unchanged; with a limit of 10, an 11-byte answer
    // prints the line and returns empty.
    if (bytes.size() <= limit) return bytes;
    std::cerr << "ответ натива: " << bytes.size() << " байт больше предела массива " << limit << ", отдан пустым"
              << std::endl;
    return {};
}

std::string utf8_text(v8::Isolate* isolate, v8::Local<v8::String> text) {
    // Utf8Length is the byte count without a terminator, and NO_NULL_TERMINATION writes exactly
    // that many bytes, so `out` holds no trailing zero.
    const int length = text->Utf8Length(isolate);
    std::string out(static_cast<size_t>(length), '\0');
    text->WriteUtf8(isolate, out.data(), length, nullptr,
                    v8::String::REPLACE_INVALID_UTF8 | v8::String::NO_NULL_TERMINATION);
    return out;
}

std::string exception_text(v8::Isolate* isolate, const v8::TryCatch& try_catch) {
    if (!try_catch.HasCaught()) return "ошибка JS";
    // A throw from the exception's own toString stays in this inner TryCatch, and the empty text
    // is answered instead.
    v8::TryCatch inner(isolate);
    v8::Local<v8::String> text;
    if (!try_catch.Exception()->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return "";
    return utf8_text(isolate, text);
}

int exception_line(v8::Local<v8::Context> context, const v8::TryCatch& try_catch) {
    v8::Local<v8::Message> message = try_catch.Message();
    // A missing message or an unknown line (-1) both come out as 0.
    if (message.IsEmpty()) return 0;
    const int line = message->GetLineNumber(context).FromMaybe(-1);
    return line < 0 ? 0 : line;
}

std::optional<BridgeValue> bridge_value_from_js(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
    v8::Isolate* isolate = context->GetIsolate();
    // Null and undefined both become Undefined; any value not matched below is turned into its
    // ToString text, and only a failing or throwing ToString gives nullopt.
    if (value->IsNullOrUndefined()) return BridgeValue{Undefined{}};
    if (value->IsNumber()) return BridgeValue{value->NumberValue(context).FromMaybe(0.0)};
    if (value->IsString()) return BridgeValue{utf8_text(isolate, value.As<v8::String>())};
    if (value->IsBoolean()) return BridgeValue{value->BooleanValue(isolate)};
    if (value->IsFloat32Array()) return BridgeValue{copy_typed_array<float>(value.As<v8::Float32Array>())};
    if (value->IsUint32Array()) return BridgeValue{copy_typed_array<uint32_t>(value.As<v8::Uint32Array>())};
    v8::Local<v8::String> text;
    if (!value->ToString(context).ToLocal(&text)) return std::nullopt;
    return BridgeValue{utf8_text(isolate, text)};
}

void set_native_result(v8::Isolate* isolate, const v8::FunctionCallbackInfo<v8::Value>& info,
                       NativeResult result) {
    auto returned = info.GetReturnValue();
    // The cases follow the order of NativeResult's alternatives, as the std::get calls show; index
    // 0 leaves the return value undefined.
    switch (result.index()) {
        case 0: return;
        case 1: returned.SetNull(); return;
        case 2: returned.Set(std::get<double>(result)); return;
        case 3: {
            const std::string& text = std::get<std::string>(result);
            v8::Local<v8::String> string;
            // A text past V8's string length limit, or one V8 cannot build, reaches script as the
            // empty string rather than failing the call.
            if (text.size() > static_cast<size_t>(v8::String::kMaxLength) ||
                !v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                         static_cast<int>(text.size()))
                     .ToLocal(&string)) {
                string = v8::String::Empty(isolate);
            }
            returned.Set(string);
            return;
        }
        // The vector is moved out of `result`, so the buffer takes over these bytes without a
        // copy.
        case 4: returned.Set(owning_bytes(isolate, std::get<std::vector<uint8_t>>(std::move(result)))); return;
        case 5: {
            const auto& numbers = std::get<std::vector<double>>(result);
            v8::Local<v8::Context> context = isolate->GetCurrentContext();
            // A plain Array of numbers is built, not a typed array; Check() ends the process if a
            // Set fails.
            v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(numbers.size()));
            for (size_t i = 0; i < numbers.size(); ++i) {
                array->Set(context, static_cast<uint32_t>(i), v8::Number::New(isolate, numbers[i])).Check();
            }
            returned.Set(array);
            return;
        }
        case 6: returned.Set(native_view(isolate, std::get<NativeView>(result))); return;
    }
}

}  // namespace qz
