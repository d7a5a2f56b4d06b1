// Meshes a chunk of 16 x 16 x 65536 cross blocks, whose answer would take
// over 4 GB, and logs the answer's length.
QZN.voxTables('{"blocks":[[1,4,0,0,0]]}');
QZN.voxWorld(16, 65536).fill(1);
QZN.log('mesh', QZN.voxMesh(0, 0).length);
function frame() { QZN.quit(); }
