// The cases of promise_rejection_bench: each global function rejects `n`
// promises in one call and leaves the runtime to track them until its
// report after the microtasks. Reports are counted here instead of logged.
var __benchReported = 0;
console.error = function () { __benchReported++; };

var __benchCases = {
  // Every promise gets its handler after all of them were rejected.
  'late handlers': function (n) {
    var promises = [];
    for (var i = 0; i < n; i++) promises.push(Promise.reject(new Error('r' + i)));
    for (var j = 0; j < n; j++) promises[j].catch(function () {});
  },
  // The same, the last rejected first.
  'late handlers, last first': function (n) {
    var promises = [];
    for (var i = 0; i < n; i++) promises.push(Promise.reject(new Error('r' + i)));
    for (var j = n - 1; j >= 0; j--) promises[j].catch(function () {});
  },
  // Half get a handler late, the other half are reported.
  'every other one reported': function (n) {
    var promises = [];
    for (var i = 0; i < n; i++) promises.push(Promise.reject(new Error('r' + i)));
    for (var j = 0; j < n; j += 2) promises[j].catch(function () {});
  },
  // What a loader does that asks for many files at once.
  'Promise.allSettled over fetch': function (n) {
    var requests = [];
    for (var i = 0; i < n; i++) requests.push(fetch('/asset/' + i));
    Promise.allSettled(requests).then(function (results) { __benchSettled = results.length; });
  },
};
var __benchSettled = 0;

function __benchRun(name, n) {
  __benchReported = 0;
  __benchCases[name](n);
}
