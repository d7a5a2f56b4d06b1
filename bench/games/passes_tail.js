// Appended to the default game by gfx_passes_bench: switches the frame's
// optional passes as QZ_SETTINGS says ({"frames": N, "bloom": 0 or 1,
// "ao": 0 or 1, "clusters": 0 or 1}) and quits after N frames. Without
// clusters the lamps come from the header's nearest eight.
(function () {
  'use strict';
  const settings = window.__QZ_SETTINGS || {};
  const limit = settings.frames || 1;
  let frames = 0;
  const render = THREE.EffectComposer.prototype.render;
  THREE.EffectComposer.prototype.render = function () {
    for (const pass of this.passes) if (pass.isUnrealBloomPass) pass.enabled = !!settings.bloom;
    render.call(this);
    if (!settings.ao) QZN.head[311] = 0;
    if (!settings.clusters) QZN.head[312] = 0;
    if (++frames >= limit) QZN.quit();
  };
})();
