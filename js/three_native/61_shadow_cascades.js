// ---------------------------------------------------------------------
// Sun and shadow cascades
// ---------------------------------------------------------------------
const cascadeCameras = [];
for (let c = 0; c < CASC; c++) cascadeCameras.push(new T.OrthographicCamera());
const _lightProj = new T.Matrix4();
const _sunDir = new T.Vector3();
const _centre = new T.Vector3();

function writeSun(sun, head, shadows) {
  if (!sun) {
    _lightProj.identity();
    head[H_SUN_DIR] = 0; head[H_SUN_DIR + 1] = 1; head[H_SUN_DIR + 2] = 0;
    head[H_SHADOWS] = 0;
    head[H_SUN_COL] = 0; head[H_SUN_COL + 1] = 0; head[H_SUN_COL + 2] = 0;
  } else {
    sun.target.updateMatrixWorld();
    const cam = sun.shadow.camera;
    cam.updateProjectionMatrix();
    sun.shadow.updateMatrices(sun);
    _lightProj.multiplyMatrices(zfix, cam.projectionMatrix).multiply(cam.matrixWorldInverse);
    _sunDir.setFromMatrixPosition(sun.matrixWorld)
      .sub(_v1.setFromMatrixPosition(sun.target.matrixWorld)).normalize();
    head[H_SUN_DIR] = _sunDir.x; head[H_SUN_DIR + 1] = _sunDir.y; head[H_SUN_DIR + 2] = _sunDir.z;
    head[H_SHADOWS] = shadows ? 1 : 0;
    const k = sun.intensity;
    head[H_SUN_COL] = sun.color.r * k; head[H_SUN_COL + 1] = sun.color.g * k; head[H_SUN_COL + 2] = sun.color.b * k;
  }
  writeMatrix(head, H_LIGHT_PROJ, _lightProj);
}

// Cascade cuts between the camera's near plane and at most 200 m.
function cascadeCuts(camera) {
  const n = Math.max(camera.near || 0.1, 0.05);
  const f = Math.min(camera.far || 200, 200);
  const cuts = [n];
  for (let i = 1; i <= CASC; i++) {
    cuts.push(0.75 * n * Math.pow(f / n, i / CASC) + 0.25 * (n + (f - n) * i / CASC));
  }
  return cuts;
}

function writeCascades(camera, head, L) {
  const cuts = cascadeCuts(camera);
  const ty = Math.tan((camera.fov || 60) * Math.PI / 360);
  const tx = ty * (camera.aspect || 1.6);
  for (let c = 0; c < CASC; c++) {
    const a = cuts[c], b = cuts[c + 1], zc = (a + b) / 2;
    let r = Math.max(Math.sqrt((a * tx) * (a * tx) + (a * ty) * (a * ty) + (zc - a) * (zc - a)),
      Math.sqrt((b * tx) * (b * tx) + (b * ty) * (b * ty) + (b - zc) * (b - zc)));
    r = Math.ceil(r * 1.04 * 4) / 4;
    _centre.set(0, 0, -zc).applyMatrix4(camera.matrixWorld);
    const texel = 2 * r / CMAP;
    const cc = cascadeCameras[c];
    if (Math.abs(L.y) > 0.99) cc.up.set(0, 0, 1); else cc.up.set(0, 1, 0);
    cc.position.copy(_centre).addScaledVector(L, r + 120);
    cc.lookAt(_centre);
    cc.updateMatrixWorld();
    const o = _v1.set(0, 0, 0).applyMatrix4(cc.matrixWorldInverse);
    // Centre the window on the origin's offset from the texel grid, so the
    // world origin (and so every point) lands on whole texels.
    const sx = o.x - texel * Math.round(o.x / texel);
    const sy = o.y - texel * Math.round(o.y / texel);
    cc.left = -r + sx; cc.right = r + sx; cc.top = r + sy; cc.bottom = -r + sy;
    cc.near = 0.5; cc.far = 2 * r + 240;
    cc.updateProjectionMatrix();
    _m2.multiplyMatrices(zfix, cc.projectionMatrix).multiply(cc.matrixWorldInverse);
    writeMatrix(head, H_CASC + 16 * c, _m2);
    head[H_CSPLIT + c] = b;
    head[H_CTEXEL + c] = texel;
  }
  head[H_CASC_COUNT] = CASC;
}
