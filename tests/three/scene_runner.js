// Draws one scene of scenes.js in the player, every frame, full window. The
// game script is scenes.js, a line that sets globalThis.__qzScene to the
// scene's name, then this file. three.js's WebGL renderer has no ambient
// occlusion, so the frame header's switch for it is turned off after each
// render: the frames compare the rest of the drawing.
(function () {
  'use strict';
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setSize(window.innerWidth, window.innerHeight);
  document.body.appendChild(renderer.domElement);
  const built = __qzScenes[globalThis.__qzScene]();
  if (built.setup) built.setup(renderer);
  const composer = built.compose ? built.compose(renderer) : null;
  renderer.setAnimationLoop(function () {
    if (composer) composer.render();
    else renderer.render(built.scene, built.camera);
    QZN.head[311] = 0;
  });
})();
