// Placeholders: any member chain runs; they read as 0 and are no promises.
(function () {
  const d = __dummy();
  check('arithmetic', d + 1);
  check('text', '' + d);
  check('same member twice', d.foo === d.foo);
  check('two calls', d() === d());
  check('deep chain', typeof d.a.b.c().d.e(1, 2).f);
  check('construct', typeof new d.Thing());
  d.value = 7;
  check('stored value', d.value);
  check('then', d.then);
  check('function members', typeof d.call);
  Promise.resolve(d).then((v) => {
    check('awaited', v === d);
    check('animate', typeof document.createElement('div').animate().finished.then);
    done();
  });
})();
