// three_native.js
