// ---------------------------------------------------------------------
// Profiling and fallback detection
// ---------------------------------------------------------------------
function profile(r, total, matrices, records, instances) {
  const pf = r._pf || (r._pf = { frames: 0, total: 0, matrices: 0, records: 0, instances: 0 });
  pf.frames++; pf.total += total; pf.matrices += matrices; pf.records += records; pf.instances += instances;
  if (pf.frames < 60) return;
  const k = pf.frames;
  QZN.log('three_native: ' + (pf.total / k).toFixed(2) + ' мс/кадр (матрицы three ' +
    (pf.matrices / k).toFixed(2) + '), записей ' + Math.round(pf.records / k) +
    ', из них инстансов ' + Math.round(pf.instances / k));
  pf.frames = 0; pf.total = 0; pf.matrices = 0; pf.records = 0; pf.instances = 0;
}

function fallbackCheck(r) {
  const reasons = Array.from(walk.reasons);
  r.info.unsupported = reasons;
  const fallback = typeof __QZ_FALLBACK !== 'undefined' && !!__QZ_FALLBACK;
  if (reasons.length === 0 || !fallback) { r._unsup = 0; return; }
  r._unsup += 1;
  if (r._unsup <= 30) return;
  // Joined here rather than by `join`, which the game may have replaced.
  let reason = reasons[0];
  for (let i = 1; i < reasons.length; i++) reason += ',' + reasons[i];
  QZN.quit(3, reason);
}
