// local stand-in, not committed
