// layout.js
