// Keeps its best score as a localStorage property: reports what the last
// run left, writes localStorage.best = 42 and a property that it deletes
// again, and quits in the first frame, after which the shell's final flush
// saves the store.
console.log('best', localStorage.best === '42', typeof localStorage.best, 'best' in localStorage,
            JSON.stringify(Object.keys(localStorage)));
localStorage.best = 42;
localStorage.gone = 1;
delete localStorage.gone;
function frame() { QZN.quit(); }
