// ---------------------------------------------------------------------
// Material cache: flag word and record tail, once per frame
// ---------------------------------------------------------------------
const TAIL = 19;  // draw record slots 21-39
let frameNo = 0;

function isBasic(m) {
  return !!(m.isMeshBasicMaterial || m.isLineBasicMaterial || m.isPointsMaterial || m.isSpriteMaterial);
}

function prep(m) {
  let c = m.__qzc;
  if (c && c.frame === frameNo) return c;
  if (!c) { c = { frame: 0, flags: 0, side: 0, vox: false, tail: new Float32Array(TAIL) }; m.__qzc = c; }
  c.frame = frameNo;
  c.side = m.side || 0;
  const tail = c.tail;
  const qz = qzOf(m);
  if (qz && qz.kind === 'voxel') { c.vox = true; c.flags = 0; return c; }
  c.vox = false;
  const map = m.map || null;
  const tid = texId(map);
  let f = isBasic(m) ? 0 : LIT;
  if (m.vertexColors) f |= VCOL;
  if (m.transparent && ((m.opacity != null && m.opacity < 1) || tid !== 0)) f |= BLEND;
  if (m.fog === false) f |= NOFOG;
  if (m.depthWrite === false) f |= NOZWRITE;
  if (m.depthTest === false) f |= NOZTEST;
  if (m.polygonOffset && (m.polygonOffsetFactor || 0) <= 0 && (m.polygonOffsetUnits || 0) <= 0) f |= ZBIAS;
  if (map) {
    if (map.magFilter === T.NearestFilter) f |= NEAREST;
    if (map.wrapS === T.ClampToEdgeWrapping || map.wrapT === T.ClampToEdgeWrapping) f |= CLAMP;
  }
  if (m.blending === T.AdditiveBlending) f |= BLEND | ADDITIVE;
  else if (m.blending === T.MultiplyBlending ||
    (m.blending === T.CustomBlending && m.blendSrc === T.DstColorFactor && m.blendDst === T.ZeroFactor)) f |= BLEND | MULTIPLY;
  if (m.toneMapped === false) f |= NOTONE;

  tail[0] = m.opacity == null ? 1 : m.opacity;
  if (m.emissive) {
    const k = m.emissiveIntensity == null ? 1 : m.emissiveIntensity;
    tail[1] = m.emissive.r * k; tail[2] = m.emissive.g * k; tail[3] = m.emissive.b * k;
  } else {
    tail[1] = 0; tail[2] = 0; tail[3] = 0;
  }
  tail[4] = m.metalness || 0;
  tail[5] = tid;
  tail[6] = m.alphaTest || 0;
  if (tid !== 0) {
    if (map.matrixAutoUpdate) map.updateMatrix();
    const e = map.matrix.elements;
    tail[7] = e[0]; tail[8] = e[1]; tail[9] = e[3]; tail[10] = e[4]; tail[11] = e[6]; tail[12] = e[7];
    if (map.colorSpace === T.SRGBColorSpace) f |= SRGB;
    if (map.flipY !== false) f |= FLIPY;
  } else {
    tail[7] = 1; tail[8] = 0; tail[9] = 0; tail[10] = 1; tail[11] = 0; tail[12] = 0;
  }
  if (qz && qz.kind === 'grass') {
    f |= GRASS;
    tail[7] = qz.t || 0;
    tail[8] = qz.wind == null ? 1 : qz.wind;
  }
  tail[13] = m.envMapIntensity == null ? 1 : m.envMapIntensity;
  tail[14] = 0;
  if (m.isMeshStandardMaterial) {
    tail[15] = Math.max(m.roughness == null ? 1 : m.roughness, 0.0525);
    tail[16] = m.clearcoat || 0;
    tail[17] = Math.max(m.clearcoatRoughness || 0, 0.0525);
  } else {
    tail[15] = 1; tail[16] = 0; tail[17] = 0;
  }
  tail[18] = 0;
  c.flags = f;
  return c;
}
