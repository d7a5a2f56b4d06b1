/*
 * Keeps unhandled rejections in order in a vector, with a multimap from identity hash to vector
 * position so that handled() can find them.
 */
#include "script/pending_rejections.h"

#include <utility>

namespace qz {

void PendingRejections::rejected(v8::Isolate* isolate, v8::Local<v8::Promise> promise, v8::Local<v8::Value> reason) {
    // The position is taken before the push, so it is the index of the new entry.
    positions_.emplace(promise->GetIdentityHash(), order_.size());
    order_.push_back({v8::Global<v8::Promise>(isolate, promise), v8::Global<v8::Value>(isolate, reason)});
    ++count_;
}

void PendingRejections::handled(v8::Local<v8::Promise> promise) {
    // Handlers added after the report do not hash their promises.
    if (positions_.empty()) return;
    auto [first, last] = positions_.equal_range(promise->GetIdentityHash());
    for (auto it = first; it != last; ++it) {
        Rejection& rejection = order_[it->second];
        // Hashes can collide, so the handle itself is compared. The entry is emptied in place
        // rather than erased, so that other recorded positions stay valid.
        if (rejection.promise != promise) continue;
        rejection.promise.Reset();
        rejection.reason.Reset();
        positions_.erase(it);
        --count_;
        return;
    }
}

std::vector<PendingRejections::Rejection> PendingRejections::take() {
    std::vector<Rejection> pending;
    pending.reserve(count_);
    for (Rejection& rejection : order_) {
        if (!rejection.promise.IsEmpty()) pending.push_back(std::move(rejection));
    }
    clear();
    return pending;
}

void PendingRejections::clear() {
    order_.clear();
    positions_.clear();
    count_ = 0;
}

}  // namespace qz
