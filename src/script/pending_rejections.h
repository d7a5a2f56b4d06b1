#pragma once
// Promises rejected without a handler, kept in the order of rejection until
// they are reported; a handler added meanwhile takes its promise out. Each
// rejection and each late handler costs the same however many are pending:
// a promise is found by its identity hash.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <v8.h>

namespace qz {

class PendingRejections {
public:
    struct Rejection {
        v8::Global<v8::Promise> promise;
        v8::Global<v8::Value> reason;
    };

    void rejected(v8::Isolate* isolate, v8::Local<v8::Promise> promise, v8::Local<v8::Value> reason);
    // A handler was added to a rejected promise; one that is not pending
    // (reported already, or never without a handler) changes nothing.
    void handled(v8::Local<v8::Promise> promise);

    // Those still without a handler, in the order of rejection; none is
    // pending afterwards.
    std::vector<Rejection> take();

    void clear();

private:
    // In the order of rejection; a handled one stays as an empty entry until
    // the next take.
    std::vector<Rejection> order_;
    // Identity hash to the position in order_ (hashes are not unique).
    std::unordered_multimap<int, size_t> positions_;
    // How many still have no handler.
    size_t count_ = 0;
};

}  // namespace qz
