// ---------------------------------------------------------------------
// The frame header
// ---------------------------------------------------------------------
const _viewProj = new T.Matrix4(), _invViewProj = new T.Matrix4(), _camPos = new T.Vector3();
const _bg = new Float32Array(3);

function toneMappingCode(tm) {
  if (tm === T.ACESFilmicToneMapping) return 1;
  if (tm === T.NeutralToneMapping) return 2;
  return 0;
}

function renderScreen(r, scene, camera) {
  const prof = typeof __QZ_PROF !== 'undefined' && !!__QZ_PROF;
  const t0 = prof ? clock() : 0;
  if (scene.matrixWorldAutoUpdate !== false) scene.updateMatrixWorld();
  if (camera.parent === null && camera.matrixWorldAutoUpdate !== false) camera.updateMatrixWorld();
  const t1 = prof ? clock() : 0;

  const head = QZN.head;
  _viewProj.multiplyMatrices(zfix, camera.projectionMatrix).multiply(camera.matrixWorldInverse);
  const ce = camera.matrixWorld.elements;
  const camPos = _camPos.set(ce[12], ce[13], ce[14]);

  frameNo++;
  let lc = r._lc;
  if (!lc || lc.scene !== scene || lc.children !== scene.children.length || frameNo - lc.frame >= 4) {
    lc = collectLights(r, scene);
  }
  writeLamps(lc, head, camPos);

  const sun = lc.sun;
  const shadows = !!(sun && sun.castShadow && r.shadowMap.enabled === true);
  const economy = lowGfx();
  writeMatrix(head, H_VP, _viewProj);
  writeSun(sun, head, shadows);
  head[H_SSAO] = economy ? 0 : 1;
  walk.shadows = shadows;
  if (shadows && !economy) {
    writeCascades(camera, head, _sunDir);
    const far = cascadeCameras[CASC - 1];
    walk.shadowFrustum.setFromProjectionMatrix(_m3.multiplyMatrices(far.projectionMatrix, far.matrixWorldInverse));
  } else {
    writeMatrix(head, H_CASC, _lightProj);
    head[H_CSPLIT] = 1000000000;
    head[H_CASC_COUNT] = 1;
    const right = sun && sun.shadow && sun.shadow.camera && sun.shadow.camera.right;
    head[H_CTEXEL] = 2 * (right || 35) / CMAP;
    if (shadows) {
      const sc = sun.shadow.camera;
      walk.shadowFrustum.setFromProjectionMatrix(_m3.multiplyMatrices(sc.projectionMatrix, sc.matrixWorldInverse));
    }
  }

  const fog = scene.fog;
  if (fog && fog.isFogExp2) {
    head[H_FOG_KIND] = 2; writeRgb(head, H_FOG_COL, fog.color);
    head[H_FOG_A] = fog.density; head[H_FOG_B] = 0;
  } else if (fog && fog.isFog) {
    head[H_FOG_KIND] = 1; writeRgb(head, H_FOG_COL, fog.color);
    head[H_FOG_A] = fog.near; head[H_FOG_B] = fog.far || 0;
  } else {
    head[H_FOG_KIND] = 0;
  }

  head[H_CAM] = camPos.x; head[H_CAM + 1] = camPos.y; head[H_CAM + 2] = camPos.z;
  head[H_TONE] = toneMappingCode(r.toneMapping);
  head[H_EXPOSURE] = r.toneMappingExposure;

  const bloom = r._bloom, grade = r._grade;
  head[H_BLOOM] = bloom ? bloom.strength : 0;
  head[H_BLOOM + 1] = bloom ? bloom.radius : 0;
  head[H_BLOOM + 2] = bloom ? bloom.threshold : 0;
  const names = ['contrast', 'sat', 'vig', 'warm'];
  for (let i = 0; i < 4; i++) {
    head[H_GRADE + i] = bloom && grade && grade[names[i]] ? +valueOf(grade[names[i]]) || 0 : 0;
  }

  const bg = scene.background && scene.background.isColor ? scene.background : r._clear;
  writeRgb(_bg, 0, bg);
  head[H_BACKGROUND] = _bg[0]; head[H_BACKGROUND + 1] = _bg[1]; head[H_BACKGROUND + 2] = _bg[2];

  _invViewProj.copy(_viewProj).invert();
  writeMatrix(head, H_INV_VP, _invViewProj);

  if (lc.sky) {
    const u = lc.sky;
    writeRgb(head, H_SKY_TOP, u.top);
    head[H_HAS_SKY] = 1;
    writeRgb(head, H_SKY_MID, u.mid || u.bot);
    head[H_SKY_MODE] = lc.skyMode;
    writeRgb(head, H_SKY_BOT, u.bot);
    head[H_SKY_K] = lc.skyK;
  } else {
    for (const at of [H_SKY_TOP, H_SKY_MID, H_SKY_BOT]) {
      head[at] = _bg[0]; head[at + 1] = _bg[1]; head[at + 2] = _bg[2];
    }
    head[H_HAS_SKY] = 0; head[H_SKY_MODE] = 3; head[H_SKY_K] = 1;
  }

  const env = scene.environment;
  const envQz = env ? qzOf(env) : null;
  if (envQz && envQz.kind === 'env') {
    head[H_ENV_COLS] = 1;
    writeRgb(head, H_ENV_TOP, envQz.top);
    writeRgb(head, H_ENV_BOT, envQz.bot);
    writeRgb(head, H_ENV_GND, envQz.gnd);
  } else {
    head[H_ENV_COLS] = 0;
  }
  head[H_ENV] = env ? (scene.environmentIntensity == null ? 1 : scene.environmentIntensity) : 0;

  const n = writeScene(scene, camera);
  head[H_COUNT] = n;
  r.info.render.calls = n;
  r.info.render.frame += 1;
  r.info.skipped = walk.skipped;

  if (prof) profile(r, clock() - t0, t1 - t0, n, walk.instances);
  fallbackCheck(r);
}
