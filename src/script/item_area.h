#pragma once
// QZN.itemArea(prototype, hooks): a new object of that prototype whose
// properties are also the items that the hooks keep, as a browser's
// storage area shows its items. The engine's own property hooks make it,
// so a name found on the object or its prototype chain keeps that
// property, and any other string name is an item:
//   hooks.get(name)         the item's text, or undefined when there is none
//   hooks.set(name, value)  stores the value (its text form)
//   hooks.remove(name)      takes the item out; answers whether there was one
//   hooks.names()           the item names, in the area's key order
// Reads, writes, deletes, `in`, key lists and descriptors of item names go
// to the hooks. Defining an item with a data descriptor stores its value
// whatever the descriptor's flags say (an item stays writable, enumerable
// and configurable); an accessor descriptor throws a TypeError and stores
// nothing.

#include <v8.h>

#include "base/result.h"

namespace qz {

// Sets the maker on `qzn` under the name itemArea, not enumerable.
Result<void> install_item_area(v8::Isolate* isolate, v8::Local<v8::Context> context, v8::Local<v8::Object> qzn);

}  // namespace qz
