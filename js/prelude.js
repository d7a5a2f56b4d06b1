// Script prelude: the frame entry that the runtime calls once per frame.
globalThis.__frame = function (t, dt) {};
