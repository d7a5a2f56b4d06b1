// Reads the store, counts its runs in it, and saves.
var text = QZN.storeLoad();
var data = text ? JSON.parse(text) : { runs: 0 };
QZN.log('loaded', text === '' ? 'nothing' : text);
data.runs += 1;
QZN.log('saved', QZN.storeSave(JSON.stringify(data)));
function frame() { QZN.quit(); }
