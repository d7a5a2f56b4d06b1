// A still three.js scene drawn every frame. With QZ_SETTINGS
// {"target":true} frame 5 also draws it into a 2048 × 2048 render target,
// reads one pixel back and disposes of the target, which the game keeps
// referring to. After 300 frames it says so and runs on until it is
// stopped.
var settings = window.__QZ_SETTINGS || {};
var renderer = new THREE.WebGLRenderer();
var scene = new THREE.Scene();
var camera = new THREE.PerspectiveCamera(60, 1.5, 0.1, 100);
camera.position.z = 5;
scene.add(new THREE.Mesh(new THREE.BoxGeometry(1, 1, 1), new THREE.MeshBasicMaterial({ color: 0x44aa88 })));
var target = null;
var frames = 0;
function frame() {
  frames++;
  if (frames === 5 && settings.target) {
    target = new THREE.WebGLRenderTarget(2048, 2048);
    renderer.setRenderTarget(target);
    renderer.render(scene, camera);
    renderer.setRenderTarget(null);
    var pixel = new Uint8Array(4);
    renderer.readRenderTargetPixels(target, 1024, 1024, 1, 1, pixel);
    QZN.log('pixel ' + Array.from(pixel).join());
    target.dispose();
  }
  renderer.render(scene, camera);
  if (frames === 300) QZN.log('300 frames');
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
