// Never finishes loading: the player is stuck before its first frame.
QZN.log('loading');
for (;;) {}
