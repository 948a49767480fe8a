function failLater() {
  setTimeout(function fail() {
    throw new Error('boom');
  }, 0);
}
