// Draws one scene of scenes.js in the player, every frame, full window. The
// game script is scenes.js, a line that sets globalThis.__qzScene to the
// scene's name, then this file.
(function () {
  'use strict';
  const renderer = new THREE.WebGLRenderer({ antialias: true });
  renderer.setSize(window.innerWidth, window.innerHeight);
  document.body.appendChild(renderer.domElement);
  const built = __qzScenes[globalThis.__qzScene]();
  if (built.setup) built.setup(renderer);
  renderer.setAnimationLoop(function () { renderer.render(built.scene, built.camera); });
})();
