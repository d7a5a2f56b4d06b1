// Counts its runs: styled.html names it in single quotes with a query and
// unquoted with a fragment, and each form loads it.
window.countedRuns = (window.countedRuns || 0) + 1;
console.log('counted run ' + window.countedRuns);
